// A small back-and-forth drift of a picture, in whole-pixel steps at set times, so that a 5-pixel
// move costs a handful of frames a cycle instead of an animation ticking sixty times a second.
// No React here.

export type Drift = {
  /** How far the picture goes, in pixels (negative: up or left). */
  px: number;
  /** One cycle, in milliseconds. */
  cycleMs: number;
  /** Where in the cycle (0 to 1) it has gone all the way, and where it starts back. */
  outAt: number;
  backFrom: number;
  /** Where in the cycle it is home again (1 when the cycle ends there). */
  homeAt?: number;
};

/** The offsets of one cycle as [time in ms, offset in px], each pixel step at its time, in order. */
export function driftSteps({ px, cycleMs, outAt, backFrom, homeAt = 1 }: Drift): [number, number][] {
  const n = Math.abs(px);
  const sign = Math.sign(px);
  const steps: [number, number][] = [[0, 0]];
  for (let i = 1; i <= n; i++) steps.push([Math.round(((outAt * i) / n) * cycleMs), sign * i]);
  for (let i = 1; i <= n; i++) steps.push([Math.round((backFrom + ((homeAt - backFrom) * i) / n) * cycleMs), sign * (n - i)]);
  return steps;
}

/** The offset a drift's steps give at a time into the cycle: the last step at or before it. */
export function driftOffsetAt(steps: [number, number][], cycleMs: number, timeMs: number): number {
  const t = ((timeMs % cycleMs) + cycleMs) % cycleMs;
  let offset = 0;
  for (const [at, value] of steps) if (at <= t) offset = value;
  return offset;
}

/**
 * Pictures are moved together on one timer of this many milliseconds: one frame for all. Each
 * frame repaints the pictures' boxes and what lies under them (the backdrop's colour, the base
 * picture), some milliseconds of a core without a compositor, so the timer is as slow as the
 * drift allows: the upward drift's 1 px steps come every 160 ms, the quicker moves back take
 * 2 px a frame.
 */
export const DRIFT_TICK_MS = 160;
