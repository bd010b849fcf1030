// How long a toast stays, by type, unless the request gives its own `duration`.
// Written out here so that a library upgrade cannot change what the kiosk shows.

export type ToastType = "success" | "error" | "info" | "warning" | "loading";

export const TOAST_DURATIONS: Record<ToastType, number> = {
  info: 5000,
  error: 5000,
  warning: 5000,
  success: 2000,
  loading: Infinity,
};

export function getToastDuration(type: string | undefined, duration?: number): number {
  if (duration !== undefined) return duration;
  return TOAST_DURATIONS[type as ToastType] ?? TOAST_DURATIONS.info;
}
