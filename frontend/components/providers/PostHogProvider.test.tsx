import { render, screen } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";

const loaded = vi.fn();
vi.mock("posthog-js/react", () => {
  loaded();
  return {
    PostHogProvider: ({ apiKey, children }: { apiKey: string; children: ReactNode }) => (
      <div data-testid="client" data-key={apiKey}>
        {children}
      </div>
    ),
  };
});

async function providerWith(key: string) {
  vi.resetModules();
  vi.stubEnv("DEV", false);
  vi.stubEnv("VITE_POSTHOG_KEY", key);
  return (await import("./PostHogProvider")).PostHogProvider;
}

afterEach(() => {
  vi.unstubAllEnvs();
  loaded.mockClear();
  vi.restoreAllMocks();
});

describe("the product-analytics wrapper", () => {
  it("without a key draws its children at once and never loads the client", async () => {
    vi.spyOn(console, "info").mockImplementation(() => undefined);
    const PostHogProvider = await providerWith("");
    render(<PostHogProvider><p>kiosk</p></PostHogProvider>);
    expect(screen.getByText("kiosk")).toBeTruthy();
    expect(screen.queryByTestId("client")).toBeNull();
    expect(loaded).not.toHaveBeenCalled();
  });

  it("with a key draws its children inside the client's provider once it has loaded", async () => {
    const PostHogProvider = await providerWith("phc_test");
    render(<PostHogProvider><p>kiosk</p></PostHogProvider>);
    const client = await screen.findByTestId("client");
    expect(client.dataset.key).toBe("phc_test");
    expect(client.textContent).toBe("kiosk");
    expect(loaded).toHaveBeenCalledTimes(1);
  });
});
