// The inactivity timers of a visitor session and which of them a status arms.
import type { AppStatus, TemplateRoute } from "@/types/common";

/** Milliseconds without input after which the session counts as idle. */
export const idleTimeout = 30_000;
/** Milliseconds in `active` without a route step before the attract screen returns. */
export const screensaverTimeout = 60_000;
/** Milliseconds without input before "Are you still there?" opens. */
export const sessionTimeout = 300_000;
/** Milliseconds the open dialog waits before the session ends by itself. */
export const autoSessionEndTimeout = 30_000;

export type TimerPlan = "none" | "screensaver" | "session";

/** Which long timer runs beside the idle timer; "none" means no timer at all. */
export function getTimerPlan(status: AppStatus, routeSteps: readonly TemplateRoute[]): TimerPlan {
  if (status === "init" || status === "screensaver") return "none";
  if (status === "active" && routeSteps.length === 0) return "screensaver";
  return "session";
}
