import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, render, screen as dom } from "@testing-library/react";
import { ChakraProvider } from "@chakra-ui/react";
import { system } from "@/components/theme";
import type { TemplateRoute } from "@/types/common";
import { SessionContext, type ISessionContext } from "../providers/SessionContext";
import { Content } from "./Content";
import type { View } from "./screenTable";

const views: View[] = [
  { screen: "init", Component: () => <p>settings</p>, keepMounted: false },
  { screen: "screensaver", Component: () => <p>attract</p>, keepMounted: false },
  { screen: "trait-selection", Component: () => <p>questions</p>, keepMounted: true },
  { screen: "result", Component: () => <p>result</p>, keepMounted: false },
];

function renderHost(status: ISessionContext["status"], routeSteps: TemplateRoute[] = []) {
  const value = (s: ISessionContext["status"], steps: TemplateRoute[]) =>
    ({ status: s, routeSteps: steps, language: "en", preview: false }) as unknown as ISessionContext;
  const ui = (s: ISessionContext["status"], steps: TemplateRoute[]) => (
    <ChakraProvider value={system}>
      <SessionContext.Provider value={value(s, steps)}>
        <Content views={views} />
      </SessionContext.Provider>
    </ChakraProvider>
  );
  const result = render(ui(status, routeSteps));
  return { go: (s: ISessionContext["status"], steps: TemplateRoute[] = []) => result.rerender(ui(s, steps)) };
}
const shown = () => [...document.querySelectorAll("[data-screen]")].map((e) => e.getAttribute("data-screen"));
const trait: TemplateRoute = { key: 1, type: "trait" };
const layout: TemplateRoute = { key: 2, type: "layout" };

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("Content", () => {
  it("shows the settings screen first without the question screen", () => {
    renderHost("init");
    expect(shown()).toEqual(["init"]);
    expect(dom.getByText("settings")).toBeInTheDocument();
  });

  it("leaving settings shows the attract screen at once, then removes settings and mounts the hidden questions", async () => {
    const host = renderHost("init");
    host.go("screensaver");
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(shown()).toEqual(["init", "screensaver"]);
    await act(() => vi.advanceTimersByTimeAsync(500));
    expect(shown()).toEqual(["screensaver", "trait-selection"]);
  });

  it("keeps the question screen alone for 1300 ms before a result, and an end in between wins", async () => {
    const host = renderHost("screensaver");
    host.go("active", [trait]);
    await act(() => vi.advanceTimersByTimeAsync(600));
    host.go("active", [trait, layout]);
    await act(() => vi.advanceTimersByTimeAsync(1299));
    expect(shown()).not.toContain("result");
    host.go("screensaver");
    await act(() => vi.advanceTimersByTimeAsync(3000));
    expect(shown()).toEqual(["screensaver", "trait-selection"]);
  });

  it("lets only the screen being shown take taps", async () => {
    const host = renderHost("init");
    host.go("screensaver");
    await act(() => vi.advanceTimersByTimeAsync(0));
    const style = (name: string) => (document.querySelector(`[data-screen=${name}]`) as HTMLElement).style;
    expect(style("init").pointerEvents).toBe("none");
    expect(style("screensaver").pointerEvents).toBe("auto");
  });
});
