// The web view's media pipeline now and then stops a video a few frames in: not paused, its data
// buffered, its time standing still for good. A pause and a play again set it going; a seek does
// not. The watch below does that for a video whose time stands still while it should play.

/** How long a playing video's time may stand still, its data at hand, before it is started again. */
export const STALL_MS = 2000;
/** How often a held video is looked at. */
export const WATCH_EVERY_MS = 500;
/** Seconds of data ahead of the current time that rule out a wait on the network. */
const DATA_AT_HAND_S = 0.5;
/** The wait between the pause and the play: the pipeline takes both in one go when they come together. */
const RESTART_GAP_MS = 100;

export type Playback = {
  time: number;
  /** Playing as far as the page knows: not paused, not ended, not seeking. */
  running: boolean;
  /** Seconds buffered from the current time on, within the range that holds it. */
  dataAhead: number;
};

/** Where the watch stands: the time last seen and since when it stands, or nothing while not running. */
export type StallWatchState = { time: number; since: number } | undefined;

export function readPlayback(media: HTMLMediaElement): Playback {
  const time = media.currentTime;
  let dataAhead = 0;
  for (let i = 0; i < media.buffered.length; i++) {
    if (media.buffered.start(i) <= time && time <= media.buffered.end(i)) dataAhead = media.buffered.end(i) - time;
  }
  return { time, running: !media.paused && !media.ended && !media.seeking, dataAhead };
}

/** One look at the video: the next state, and whether to start it again now. */
export function stepStallWatch(state: StallWatchState, playback: Playback, now: number): { state: StallWatchState; restart: boolean } {
  if (!playback.running) return { state: undefined, restart: false };
  if (!state || state.time !== playback.time) return { state: { time: playback.time, since: now }, restart: false };
  const stalled = now - state.since >= STALL_MS && playback.dataAhead >= DATA_AT_HAND_S;
  // After a restart the clock starts over, so a video that stays stuck is tried again every STALL_MS.
  return stalled ? { state: { time: playback.time, since: now }, restart: true } : { state, restart: false };
}

/** Watches `media` until the returned function is called. */
export function watchForStalls(media: HTMLMediaElement, now: () => number = () => performance.now()): () => void {
  let state: StallWatchState;
  let restartTimer: ReturnType<typeof setTimeout> | undefined;
  const look = setInterval(() => {
    const step = stepStallWatch(state, readPlayback(media), now());
    state = step.state;
    if (!step.restart) return;
    console.warn(`Video stood still at ${media.currentTime.toFixed(2)} s with its data at hand; starting it again`);
    media.pause();
    restartTimer = setTimeout(() => {
      restartTimer = undefined;
      media.play().catch((error: unknown) => console.warn("Video did not start again:", error));
    }, RESTART_GAP_MS);
  }, WATCH_EVERY_MS);
  return () => {
    clearInterval(look);
    if (restartTimer !== undefined) clearTimeout(restartTimer);
  };
}
