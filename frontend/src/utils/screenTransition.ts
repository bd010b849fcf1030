// The cross-fade between screens as a small timer-driven state machine. A newer change cancels
// whatever an older one still had to do, so the layers always settle on the latest screen.
import { SCREEN_TRANSITION } from "../globals";
import { getTransitionDelay, type Screen } from "./screens";

export type ScreenPair = { prevScreen: Screen; nextScreen: Screen };

export function createScreenTransition(first: Screen, onChange: (pair: ScreenPair) => void) {
  let pair: ScreenPair = { prevScreen: first, nextScreen: first };
  let pending: ReturnType<typeof setTimeout>[] = [];
  let target = first;

  const set = (update: Partial<ScreenPair>) => {
    pair = { ...pair, ...update };
    onChange(pair);
  };
  const cancel = () => {
    pending.forEach(clearTimeout);
    pending = [];
  };

  return {
    get state() {
      return pair;
    },
    go(screen: Screen) {
      if (screen === target) return;
      target = screen;
      cancel();
      const delay = getTransitionDelay(pair.prevScreen, screen);
      const show = () => {
        set({ nextScreen: screen });
        pending.push(setTimeout(() => set({ prevScreen: screen }), SCREEN_TRANSITION));
      };
      // A screen with no wait shows in this call, so that it can be drawn with the change that
      // brought it rather than one frame later.
      if (delay === 0) show();
      else pending.push(setTimeout(show, delay));
    },
    dispose: cancel,
  };
}
