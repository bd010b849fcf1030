import { afterEach, describe, expect, it, vi } from "vitest";
import { type Playback, readPlayback, STALL_MS, stepStallWatch, type StallWatchState, WATCH_EVERY_MS, watchForStalls } from "./stallWatch";

const playing = (time: number, dataAhead = 5): Playback => ({ time, running: true, dataAhead });

describe("stepStallWatch", () => {
  it.each<[string, StallWatchState, Playback, number, StallWatchState, boolean]>([
    ["a first look starts the clock", undefined, playing(0.2), 100, { time: 0.2, since: 100 }, false],
    ["time that moves starts it over", { time: 0.2, since: 100 }, playing(0.7), 600, { time: 0.7, since: 600 }, false],
    ["time standing still for less than the limit waits", { time: 0.2, since: 100 }, playing(0.2), 100 + STALL_MS - 1, { time: 0.2, since: 100 }, false],
    ["time standing still for the limit, data at hand: start again", { time: 0.2, since: 100 }, playing(0.2), 100 + STALL_MS, { time: 0.2, since: 100 + STALL_MS }, true],
    ["still stuck after a restart: again one limit later", { time: 0.2, since: 5000 }, playing(0.2), 5000 + STALL_MS, { time: 0.2, since: 5000 + STALL_MS }, true],
    ["time standing still while data runs short is a wait on the network", { time: 0.2, since: 100 }, playing(0.2, 0.1), 100 + 10 * STALL_MS, { time: 0.2, since: 100 }, false],
    ["a paused, ended or seeking video is let be", { time: 0.2, since: 100 }, { time: 0.2, running: false, dataAhead: 5 }, 100 + 10 * STALL_MS, undefined, false],
  ])("%s", (_case, state, playback, now, next, restart) => {
    expect(stepStallWatch(state, playback, now)).toEqual({ state: next, restart });
  });
});

type FakeMedia = {
  currentTime: number; paused: boolean; ended: boolean; seeking: boolean; ranges: [number, number][];
  pause: () => void; play: () => Promise<void>;
};

function fakeMedia(init: Partial<FakeMedia> = {}): FakeMedia & { buffered: TimeRanges } {
  const media = {
    currentTime: 0.25, paused: false, ended: false, seeking: false, ranges: [[0, 6]] as [number, number][],
    pause: vi.fn(function (this: FakeMedia) { this.paused = true; }),
    play: vi.fn(function (this: FakeMedia) { this.paused = false; return Promise.resolve(); }),
    ...init,
    get buffered(): TimeRanges {
      const ranges = this.ranges;
      return { length: ranges.length, start: (i: number) => ranges[i][0], end: (i: number) => ranges[i][1] } as TimeRanges;
    },
  };
  return media;
}

describe("readPlayback", () => {
  it.each<[string, Partial<FakeMedia>, Playback]>([
    ["data ahead within the range that holds the time", { currentTime: 2, ranges: [[0, 1], [1.5, 4]] }, { time: 2, running: true, dataAhead: 2 }],
    ["no range holds the time", { currentTime: 2, ranges: [[3, 6]] }, { time: 2, running: true, dataAhead: 0 }],
    ["paused", { paused: true }, { time: 0.25, running: false, dataAhead: 5.75 }],
    ["seeking", { seeking: true }, { time: 0.25, running: false, dataAhead: 5.75 }],
    ["ended", { ended: true, currentTime: 6 }, { time: 6, running: false, dataAhead: 0 }],
  ])("%s", (_case, init, expected) => {
    expect(readPlayback(fakeMedia(init) as unknown as HTMLMediaElement)).toEqual(expected);
  });
});

describe("watchForStalls", () => {
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  it("pauses and plays again a video stuck with its data at hand, and lets a moving one be", async () => {
    vi.useFakeTimers();
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const media = fakeMedia();
    const stop = watchForStalls(media as unknown as HTMLMediaElement, () => Date.now());
    await vi.advanceTimersByTimeAsync(STALL_MS + 2 * WATCH_EVERY_MS);
    expect(media.pause).toHaveBeenCalledTimes(1);
    expect(media.play).toHaveBeenCalledTimes(1);
    expect(media.paused).toBe(false);

    // Going again: no further restart while its time moves.
    for (let i = 0; i < 10; i++) {
      media.currentTime += 0.5;
      await vi.advanceTimersByTimeAsync(WATCH_EVERY_MS);
    }
    expect(media.pause).toHaveBeenCalledTimes(1);

    // Stopped: a stuck video is no longer touched.
    stop();
    await vi.advanceTimersByTimeAsync(10 * STALL_MS);
    expect(media.pause).toHaveBeenCalledTimes(1);
  });

  it("a stop between the pause and the play leaves the video paused", async () => {
    vi.useFakeTimers();
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const media = fakeMedia();
    const stop = watchForStalls(media as unknown as HTMLMediaElement, () => Date.now());
    await vi.advanceTimersByTimeAsync(STALL_MS + WATCH_EVERY_MS);
    expect(media.pause).toHaveBeenCalledTimes(1);
    stop();
    await vi.advanceTimersByTimeAsync(1000);
    expect(media.play).not.toHaveBeenCalled();
  });
});
