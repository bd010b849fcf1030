import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { render, screen, waitFor } from "@testing-library/react";
import { ChakraProvider } from "@chakra-ui/react";
import { system } from "../theme";
import { ColorModeProvider, useColorMode } from "./ColorModeProvider";

beforeEach(() => {
  // jsdom has no media queries; the colour-mode store asks for the system preference.
  vi.stubGlobal("matchMedia", (query: string) => ({
    matches: false, media: query, onchange: null,
    addListener() {}, removeListener() {}, addEventListener() {}, removeEventListener() {}, dispatchEvent: () => false,
  }));
});

afterEach(() => {
  vi.unstubAllEnvs();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  vi.resetModules();
  delete (navigator as { sendBeacon?: unknown }).sendBeacon;
  document.documentElement.className = "";
});

function Report() {
  const { theme, forcedTheme } = useColorMode();
  return <span data-testid="mode">{`${theme}/${forcedTheme ?? "none"}`}</span>;
}

describe("ColorModeProvider", () => {
  it("forces dark on the root element while useColorMode reports the chosen light mode", async () => {
    render(
      <ChakraProvider value={system}>
        <ColorModeProvider forcedTheme="dark">
          <Report />
        </ColorModeProvider>
      </ChakraProvider>,
    );
    await waitFor(() => expect(document.documentElement).toHaveClass("dark"));
    expect(screen.getByTestId("mode").textContent).toBe("light/dark");
    expect(localStorage.getItem("theme")).toBeNull();
  });

  it("without a forced mode shows the default light mode", async () => {
    render(
      <ColorModeProvider>
        <Report />
      </ColorModeProvider>,
    );
    await waitFor(() => expect(document.documentElement).toHaveClass("light"));
    expect(screen.getByTestId("mode").textContent).toBe("light/none");
  });
});

describe("PostHogProvider", () => {
  it("in the product's build renders its children and sends nothing without a key", async () => {
    vi.stubEnv("DEV", false);
    vi.stubEnv("VITE_POSTHOG_KEY", "");
    const fetchSpy = vi.fn(() => Promise.reject(new Error("no network in tests")));
    vi.stubGlobal("fetch", fetchSpy);
    const beacon = vi.fn(() => true);
    Object.defineProperty(navigator, "sendBeacon", { configurable: true, value: beacon });
    const open = vi.spyOn(XMLHttpRequest.prototype, "open");
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const info = vi.spyOn(console, "info").mockImplementation(() => {});
    const { PostHogProvider } = await import("./PostHogProvider");
    const { rerender } = render(
      <PostHogProvider>
        <p>child</p>
      </PostHogProvider>,
    );
    rerender(
      <PostHogProvider>
        <p>child</p>
      </PostHogProvider>,
    );
    expect(screen.getByText("child")).toBeInTheDocument();
    await new Promise((r) => setTimeout(r, 100));
    expect(fetchSpy).not.toHaveBeenCalled();
    expect(beacon).not.toHaveBeenCalled();
    expect(open).not.toHaveBeenCalled();
    const posthog = (await import("posthog-js")).default;
    expect(posthog.__loaded).toBeFalsy();
    expect(warn).not.toHaveBeenCalled();
    expect(error).not.toHaveBeenCalled();
    expect(info.mock.calls).toEqual([["Product analytics are off: no key is set."]]);
  });
});
