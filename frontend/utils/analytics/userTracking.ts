// Usage analytics: the one wrapper around the analytics browser library. Events are sent with the
// adapter's default properties under their own; nothing waits for the library. The library (some
// 180 KB of script) is loaded when tracking starts, not with the page; events tracked while it
// loads are handed to it, in order, once it is in.
import type * as Analytics from "@amplitude/analytics-browser";

/** Analytics projects by name, each naming the build setting that holds its key. */
export const trackingProjects = {
  Facilities: "VITE_ANALYTICS_KEY_FACILITIES",
} as const;

export type TrackingProject = keyof typeof trackingProjects;
export type TrackingProperties = Record<string, unknown>;
export type TrackingOptions = Analytics.Types.BrowserOptions;

/** Build setting: the address events are posted to (the library's own service when unset). */
export const ANALYTICS_SERVER_SETTING = "VITE_ANALYTICS_SERVER_URL";

let defaultProperties: TrackingProperties = {};
// The library queues events in memory until it is started; with no start coming (no key, or a page
// outside the shell) they would pile up for the page's life, so nothing is handed to it before.
let started = false;
let library: typeof Analytics | undefined;
let waiting: [name: string, properties: TrackingProperties][] = [];
let loaded: Promise<void> = Promise.resolve();

function setting(name: string): string {
  const env = import.meta.env as Record<string, string | undefined>;
  return (env[name] ?? "").trim();
}

/** The key of a project, "" when the build sets none. */
export function getProjectKey(project: TrackingProject): string {
  return setting(trackingProjects[project]);
}

/**
 * Starts the library for `project` and makes `properties` the default properties. Remote
 * configuration and the library's diagnostics stay off, so events go to the configured address
 * only; `options` win over these. Without a key for the project nothing is started and nothing
 * is sent.
 */
export function initTracking(
  project: TrackingProject,
  properties: TrackingProperties = {},
  options: TrackingOptions = {},
): void {
  defaultProperties = { ...properties };
  const key = getProjectKey(project);
  if (!key) {
    console.warn(`No analytics key is set for ${project}; events are not sent`);
    return;
  }
  const serverUrl = setting(ANALYTICS_SERVER_SETTING);
  started = true;
  loaded = import("@amplitude/analytics-browser").then(
    (analytics) => {
      analytics.init(key, {
        fetchRemoteConfig: false,
        enableDiagnostics: false,
        ...(serverUrl ? { serverUrl } : {}),
        ...options,
      });
      library = analytics;
      const early = waiting;
      waiting = [];
      for (const [name, properties] of early) send(analytics, name, properties);
    },
    (error: unknown) => {
      // Nothing can be sent: stop keeping events for a library that will not come.
      console.error("The analytics library did not load", error);
      started = false;
      waiting = [];
    },
  );
}

/** Settles once the library started by `initTracking` is in (or failed to load). */
export const whenTrackingLoaded = (): Promise<void> => loaded;

/** Lays `properties` over the default properties. */
export function updateDefaultTrackingProperties(properties: TrackingProperties): void {
  defaultProperties = { ...defaultProperties, ...properties };
}

export function getDefaultTrackingProperties(): TrackingProperties {
  return { ...defaultProperties };
}

/** Whether events are sent: tracking was started with a key. */
export const isTrackingStarted = () => started;

/** Sends `name` with the default properties overlaid by `properties`; never waits or throws. Nothing before a start. */
export function trackEvent(name: string, properties: TrackingProperties = {}): void {
  if (!started) return;
  const all = { ...defaultProperties, ...properties };
  if (library) send(library, name, all);
  else waiting.push([name, all]);
}

function send(analytics: typeof Analytics, name: string, properties: TrackingProperties): void {
  try {
    void analytics.track(name, properties).promise.catch((error: unknown) => {
      console.error("Analytics event failed", error);
    });
  } catch (error) {
    console.error("Analytics event failed", error);
  }
}
