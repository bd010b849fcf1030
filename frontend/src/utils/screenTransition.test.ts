import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createScreenTransition, type ScreenPair } from "./screenTransition";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

function start(first: Parameters<typeof createScreenTransition>[0]) {
  const seen: ScreenPair[] = [];
  const host = createScreenTransition(first, (pair) => seen.push(pair));
  return { host, seen };
}

describe("screen transition", () => {
  it("leaves the settings screen: the new screen shows at once, the old one goes after the fade", async () => {
    const { host } = start("init");
    host.go("screensaver");
    await vi.advanceTimersByTimeAsync(0);
    expect(host.state).toEqual({ prevScreen: "init", nextScreen: "screensaver" });
    await vi.advanceTimersByTimeAsync(499);
    expect(host.state.prevScreen).toBe("init");
    await vi.advanceTimersByTimeAsync(1);
    expect(host.state).toEqual({ prevScreen: "screensaver", nextScreen: "screensaver" });
  });

  it.each([
    ["init", "screensaver"],
    ["screensaver", "trait-selection"],
    ["result", "screensaver"],
  ] as const)("from %s, %s shows within the call that asks for it, with no timer", (from, to) => {
    const { host, seen } = start(from);
    host.go(to);
    expect(host.state).toEqual({ prevScreen: from, nextScreen: to });
    expect(seen).toHaveLength(1);
  });

  it("waits 1300 ms before a result follows a question", async () => {
    const { host } = start("trait-selection");
    host.go("result");
    await vi.advanceTimersByTimeAsync(1299);
    expect(host.state.nextScreen).toBe("trait-selection");
    await vi.advanceTimersByTimeAsync(1);
    expect(host.state.nextScreen).toBe("result");
  });

  it("a session ended during the wait for a result ends on the attract screen", async () => {
    const { host, seen } = start("trait-selection");
    host.go("result");
    await vi.advanceTimersByTimeAsync(600);
    host.go("screensaver");
    await vi.advanceTimersByTimeAsync(5000);
    expect(host.state).toEqual({ prevScreen: "screensaver", nextScreen: "screensaver" });
    expect(seen.some((p) => p.nextScreen === "result")).toBe(false);
  });

  it("two changes within one fade settle on the latest", async () => {
    const { host } = start("screensaver");
    host.go("trait-selection");
    await vi.advanceTimersByTimeAsync(200);
    host.go("init");
    await vi.advanceTimersByTimeAsync(1000);
    expect(host.state).toEqual({ prevScreen: "init", nextScreen: "init" });
  });
});
