import { describe, expect, it } from "vitest";
import { driftOffsetAt, driftSteps } from "./pixelDrift";

describe("driftSteps", () => {
  it.each([
    ["up 5 px over a 2 s cycle", { px: -5, cycleMs: 2000, outAt: 0.4, backFrom: 0.8 },
      [[0, 0], [160, -1], [320, -2], [480, -3], [640, -4], [800, -5], [1680, -4], [1760, -3], [1840, -2], [1920, -1], [2000, -0]]],
    ["right 2 px, home before the cycle ends", { px: 2, cycleMs: 1600, outAt: 0.375, backFrom: 0.75, homeAt: 0.9375 },
      [[0, 0], [300, 1], [600, 2], [1350, 1], [1500, 0]]],
    ["no drift", { px: 0, cycleMs: 1000, outAt: 0.5, backFrom: 0.5 }, [[0, 0]]],
  ])("%s", (_name, drift, expected) => {
    expect(driftSteps(drift)).toEqual(expected);
  });
});

describe("driftOffsetAt", () => {
  const steps = driftSteps({ px: -5, cycleMs: 2000, outAt: 0.4, backFrom: 0.8 });
  it.each([
    [0, 0], [159, 0], [160, -1], [799, -4], [800, -5], [1679, -5], [1999, -1], [2000, 0], [2160, -1], [-40, -1],
  ])("at %i ms stands at %i px", (t, offset) => expect(driftOffsetAt(steps, 2000, t) + 0).toBe(offset));
});
