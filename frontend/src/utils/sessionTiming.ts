// Timing of a visitor session for the "Session Ended" event.
import { trackEvent, type TrackingProperties } from "@/utils/analytics/userTracking";

let sessionStart: number | undefined;

/** Records now as the start of the session. */
export function startSessionTracking(): void {
  sessionStart = Date.now();
}

/** Sends "Session Ended" with `properties` and the seconds since the session started. */
export function endSessionTracking(properties: TrackingProperties): void {
  const duration = sessionStart === undefined ? 0 : (Date.now() - sessionStart) / 1000;
  trackEvent("Session Ended", { ...properties, duration });
}
