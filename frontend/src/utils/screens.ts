// Which screen the kiosk shows, and how it moves from one screen to the next. No React here.
import type { AppStatus, TemplateRouteType } from "@/types/common";

export type Screen = "init" | "screensaver" | "register" | "trait-selection" | "result";

export type TransitionDelay = { delay: number; from: Screen[]; to: Screen };

/** Waits before a new screen shows; no row means no wait. */
export const transitionDelays: TransitionDelay[] = [
  { delay: 500, from: ["init", "screensaver"], to: "register" },
  { delay: 1300, from: ["trait-selection"], to: "result" },
  { delay: 1000, from: ["register"], to: "trait-selection" },
];

export function getScreen(status: AppStatus, lastStepType?: TemplateRouteType): Screen {
  if (status === "opt-in") return "register";
  if (status === "active") return !lastStepType || lastStepType === "trait" ? "trait-selection" : "result";
  return status;
}

export function getTransitionDelay(from: Screen, to: Screen): number {
  return transitionDelays.find((row) => row.to === to && row.from.includes(from))?.delay ?? 0;
}

export type LayerState = { mounted: boolean; opacity: 0 | 1; zIndex: number };

/** How one screen's layer is drawn while the host moves from `prev` to `next`. */
export function getLayerState(screen: Screen, keepMounted: boolean, prev: Screen, next: Screen): LayerState {
  const mounted = (keepMounted && prev !== "init") || screen === next || screen === prev;
  const zIndex = screen === prev ? 1 : screen === next ? 0 : -1;
  return { mounted, opacity: screen === next ? 1 : 0, zIndex };
}

/** Only the screen being shown takes input; a layer that is fading out lets taps pass. */
export function takesInput(screen: Screen, next: Screen): boolean {
  return screen === next;
}
