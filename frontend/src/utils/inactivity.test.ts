import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createInactivityTimers, getTimerPlan, getTimerScale, type InactivityState, type TimerPlan } from "./inactivity";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

function start() {
  const calls: string[] = [];
  const seen: InactivityState[] = [];
  const timers = createInactivityTimers(
    {
      toScreensaver: () => calls.push("screensaver"),
      beforeDialog: () => calls.push("hide tool"),
      autoEnd: () => calls.push("auto end"),
    },
    (state) => seen.push(state),
  );
  return { timers, calls, seen };
}

type Step = { restart?: TimerPlan; advance?: number; idle: boolean; dialog: boolean; calls: string[] };

describe("inactivity timers", () => {
  const cases: [string, Step[]][] = [
    ["a question: idle at 30 s, the dialog at 5 min, the end 30 s later", [
      { restart: "session", advance: 29_999, idle: false, dialog: false, calls: [] },
      { advance: 1, idle: true, dialog: false, calls: [] },
      { advance: 270_000, idle: true, dialog: true, calls: ["hide tool"] },
      { advance: 29_999, idle: true, dialog: true, calls: ["hide tool"] },
      { advance: 1, idle: true, dialog: false, calls: ["hide tool", "auto end"] },
      { advance: 1_000_000, idle: true, dialog: false, calls: ["hide tool", "auto end"] },
    ]],
    ["the first screen of a session: back to the attract screen after a minute", [
      { restart: "screensaver", advance: 59_999, idle: true, dialog: false, calls: [] },
      { advance: 1, idle: true, dialog: false, calls: ["screensaver"] },
      { advance: 1_000_000, idle: true, dialog: false, calls: ["screensaver"] },
    ]],
    ["no plan: nothing ever fires", [
      { restart: "none", advance: 1_000_000, idle: false, dialog: false, calls: [] },
    ]],
    ["a tap while the dialog is open closes it and starts over", [
      { restart: "session", advance: 300_000, idle: true, dialog: true, calls: ["hide tool"] },
      { restart: "session", advance: 29_999, idle: false, dialog: false, calls: ["hide tool"] },
      { advance: 1, idle: true, dialog: false, calls: ["hide tool"] },
      { advance: 270_000, idle: true, dialog: true, calls: ["hide tool", "hide tool"] },
    ]],
    ["a tap just before the minute is up keeps the session on its first screen", [
      { restart: "screensaver", advance: 59_000, idle: true, dialog: false, calls: [] },
      { restart: "screensaver", advance: 59_000, idle: true, dialog: false, calls: [] },
    ]],
    ["a session that ends while idle clears the idle flag and arms nothing", [
      { restart: "session", advance: 40_000, idle: true, dialog: false, calls: [] },
      { restart: "none", advance: 1_000_000, idle: false, dialog: false, calls: [] },
    ]],
  ];

  it.each(cases)("%s", async (_name, steps) => {
    const { timers, calls } = start();
    for (const step of steps) {
      if (step.restart) timers.restart(step.restart);
      await vi.advanceTimersByTimeAsync(step.advance ?? 0);
      expect({ idle: timers.state.isIdle, dialog: timers.state.dialogOpen, calls }).toEqual({
        idle: step.idle, dialog: step.dialog, calls: step.calls,
      });
    }
  });

  it("publishes only real changes, and nothing after it is disposed", async () => {
    const { timers, seen, calls } = start();
    timers.restart("session");
    timers.restart("session");
    expect(seen).toEqual([]);
    await vi.advanceTimersByTimeAsync(30_000);
    expect(seen).toEqual([{ isIdle: true, dialogOpen: false }]);
    timers.dispose();
    await vi.advanceTimersByTimeAsync(1_000_000);
    expect(seen).toHaveLength(1);
    expect(calls).toEqual([]);
  });
});

describe("timer plan", () => {
  it.each([
    ["init", 0, "none"],
    ["screensaver", 0, "none"],
    ["active", 0, "screensaver"],
    ["active", 2, "session"],
    ["register", 0, "session"],
  ] as const)("%s with %i steps → %s", (status, steps, plan) => {
    const routeSteps = Array.from({ length: steps }, (_, key) => ({ type: "trait", key })) as never[];
    expect(getTimerPlan(status, routeSteps)).toBe(plan);
  });
});

describe("test timings", () => {
  it("a factor shortens every timer, read at each restart", async () => {
    let factor = 0.01;
    const calls: string[] = [];
    const timers = createInactivityTimers(
      { toScreensaver: () => calls.push("screensaver"), beforeDialog: () => calls.push("dialog"), autoEnd: () => calls.push("end") },
      () => {},
      () => factor,
    );
    timers.restart("session");
    await vi.advanceTimersByTimeAsync(3000 + 300);
    expect(calls).toEqual(["dialog", "end"]);
    factor = 1;
    timers.restart("screensaver");
    await vi.advanceTimersByTimeAsync(59_999);
    expect(calls).toEqual(["dialog", "end"]);
  });

  it.each([
    [true, "0.01", 0.01],
    [true, null, 1],
    [true, "abc", 1],
    [true, "-2", 1],
    [true, "0", 1],
    [true, "Infinity", 1],
    [false, "0.01", 1],
  ] as const)("a test build %s with %s stored runs at %s", (testBuild, stored, factor) => {
    expect(getTimerScale(testBuild, () => stored)).toBe(factor);
  });

  it("keeps the real timings when local storage cannot be read", () => {
    expect(getTimerScale(true, () => { throw new Error("denied"); })).toBe(1);
  });
});
