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

export type InactivityState = { isIdle: boolean; dialogOpen: boolean };

export interface InactivityActions {
  /** The quiet minute on the first screen of a session is over. */
  toScreensaver(): void;
  /** "Are you still there?" is about to open. */
  beforeDialog(): void;
  /** The open dialog went unanswered. */
  autoEnd(): void;
}

/**
 * The inactivity timers as a small state machine: `restart` arms the timers that `plan` calls for
 * (every tap and every change of status or route restarts them), `dispose` stops everything.
 * State changes are published through `onChange`; the actions say what the timers decided.
 */
export function createInactivityTimers(
  actions: InactivityActions,
  onChange: (state: InactivityState) => void,
  /** A factor on every timeout, read at each restart (test builds shorten them; 1 elsewhere). */
  scale: () => number = () => 1,
) {
  let state: InactivityState = { isIdle: false, dialogOpen: false };
  let pending: ReturnType<typeof setTimeout>[] = [];

  const set = (update: Partial<InactivityState>) => {
    const next = { ...state, ...update };
    if (next.isIdle === state.isIdle && next.dialogOpen === state.dialogOpen) return;
    state = next;
    onChange(state);
  };
  const cancel = () => {
    pending.forEach(clearTimeout);
    pending = [];
  };
  const after = (ms: number, run: () => void) => pending.push(setTimeout(run, ms));

  return {
    get state() {
      return state;
    },
    restart(plan: TimerPlan) {
      cancel();
      set({ isIdle: false, dialogOpen: false });
      if (plan === "none") return;
      const factor = scale();
      after(idleTimeout * factor, () => set({ isIdle: true }));
      if (plan === "screensaver") {
        after(screensaverTimeout * factor, () => actions.toScreensaver());
        return;
      }
      after(sessionTimeout * factor, () => {
        actions.beforeDialog();
        set({ dialogOpen: true });
        after(autoSessionEndTimeout * factor, () => {
          set({ dialogOpen: false });
          actions.autoEnd();
        });
      });
    },
    dispose: cancel,
  };
}

/** Local-storage key of the timer factor in test builds. */
export const TEST_TIMER_SCALE_KEY = "veltrano-test-timer-scale";

/**
 * The factor on the inactivity timers. Only a build made with `VITE_TEST_TIMERS=1` (end-to-end
 * tests) reads one, from local storage (`TEST_TIMER_SCALE_KEY`, a number above 0); every other
 * build, and a missing or unusable value, keeps the real timings.
 */
export function getTimerScale(
  testBuild: boolean = import.meta.env.VITE_TEST_TIMERS === "1",
  read: () => string | null = () => window.localStorage.getItem(TEST_TIMER_SCALE_KEY),
): number {
  if (!testBuild) return 1;
  try {
    const value = Number(read());
    return Number.isFinite(value) && value > 0 ? value : 1;
  } catch {
    return 1;
  }
}
