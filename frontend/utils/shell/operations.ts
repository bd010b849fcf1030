// Typed wrappers for the shell operations the kiosk calls. Each goes over `invoke` with the
// operation's bridge name (service and operation, see docs/bridge.md).
import { invoke, listen } from "./bridge";
import type { BaseDirectory, FileInfo, Monitor, WebviewOptions, WindowOptions } from "./types";

/** Bridge name of a service operation. */
export function op(service: string, operation: string): string {
  return `${service}.${operation}`;
}

// ---- path ----
export const path = {
  resolveDirectory: (directory: BaseDirectory) => invoke<string>(op("path", "resolve_directory"), { directory }),
  appDataDir: () => path.resolveDirectory("appData"),
  join: (...paths: string[]) => invoke<string>(op("path", "join"), { paths }),
  dirname: (p: string) => invoke<string>(op("path", "dirname"), { path: p }),
  basename: (p: string) => invoke<string>(op("path", "basename"), { path: p }),
  extname: (p: string) => invoke<string>(op("path", "extname"), { path: p }),
  normalize: (p: string) => invoke<string>(op("path", "normalize"), { path: p }),
  resolve: (...paths: string[]) => invoke<string>(op("path", "resolve"), { paths }),
  isAbsolute: (p: string) => invoke<boolean>(op("path", "is_absolute"), { path: p }),
};

// ---- fs ----
type BaseDirOption = { base?: BaseDirectory };
export const fs = {
  size: (p: string, options: BaseDirOption = {}) => invoke<number>(op("fs", "size"), { path: p, ...options }),
  exists: (p: string, options: BaseDirOption = {}) => invoke<boolean>(op("fs", "exists"), { path: p, ...options }),
  stat: (p: string, options: BaseDirOption = {}) => invoke<FileInfo>(op("fs", "stat"), { path: p, ...options }),
  mkdir: (p: string, options: BaseDirOption & { recursive?: boolean } = {}) =>
    invoke<null>(op("fs", "mkdir"), { path: p, ...options }),
  readTextFile: (p: string, options: BaseDirOption = {}) =>
    invoke<string>(op("fs", "read_text_file"), { path: p, ...options }),
  writeTextFile: (p: string, contents: string, options: BaseDirOption = {}) =>
    invoke<null>(op("fs", "write_text_file"), { path: p, data: contents, ...options }),
  remove: (p: string, options: BaseDirOption & { recursive?: boolean } = {}) =>
    invoke<null>(op("fs", "remove"), { path: p, ...options }),
};

// ---- events ----
export { listen };
export const emit = (event: string, payload?: unknown) => invoke<null>(op("event", "emit"), { event, payload });

// ---- windows and web views ----
/** Events the shell sends when a window or web view it was asked for exists (or failed). */
export const WINDOW_CREATED = "WINDOW_CREATED";
export const WINDOW_ERROR = "WINDOW_CREATE_ERROR";
export const WEBVIEW_CREATED = "WEBVIEW_CREATED";
export const WEBVIEW_ERROR = "WEBVIEW_CREATE_ERROR";

/** Waits for the created or error notice about `label`, subscribing before the request is sent. */
async function creation(created: string, failed: string, label: string, request: () => Promise<unknown>) {
  let settle!: { ok: () => void; fail: (reason: unknown) => void };
  const done = new Promise<void>((ok, fail) => (settle = { ok, fail }));
  const matches = (payload: unknown) => (payload as { label?: string } | null)?.label === label;
  const stops = await Promise.all([
    listen(created, ({ payload }) => matches(payload) && settle.ok()),
    listen<{ label?: string; error?: string }>(failed, ({ payload }) => {
      if (matches(payload)) settle.fail(new Error(payload?.error ?? `Could not create ${label}`));
    }),
  ]);
  try {
    await request();
    await done;
  } finally {
    stops.forEach((stop) => stop());
  }
}

export function createWindow(label: string, options: WindowOptions): Promise<void> {
  return creation(WINDOW_CREATED, WINDOW_ERROR, label, () =>
    invoke(op("window", "create"), { label, options }),
  );
}

export function createWebview(windowLabel: string, label: string, options: WebviewOptions): Promise<void> {
  return creation(WEBVIEW_CREATED, WEBVIEW_ERROR, label, () =>
    invoke(op("webview", "create_webview"), { window: windowLabel, label, options }),
  );
}

export const getAllWindows = async () =>
  (await invoke<string[]>(op("window", "get_all_windows"))).map((label) => ({ label }));
export const getAllWebviews = () => invoke<{ label: string; window: string }[]>(op("webview", "get_all_webviews"));
export const showWindow = (label: string) => invoke<null>(op("window", "show"), { label });
export const hideWindow = (label: string) => invoke<null>(op("window", "hide"), { label });
export const currentMonitor = () => invoke<Monitor | null>(op("window", "current_monitor"));
export const primaryMonitor = () => invoke<Monitor | null>(op("window", "primary_monitor"));

// ---- app, updater, process ----
export const app = {
  name: () => invoke<string>(op("app", "name")),
  version: () => invoke<string>(op("app", "version")),
};
/** A release the self-update service offers (docs/bridge.md); `rid` is the handle of the install. */
export type Update = { rid: number; version: string; currentVersion: string; date: string; body: string };
/** The progress of an update's download, as the service reports it. */
export type UpdateDownloadEvent =
  | { event: "Started"; data: { contentLength?: number } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished" };

let updateDownloads = 0;
export const updater = {
  /** The offered release, or null when the feed names nothing newer for this system. */
  check: () => invoke<Update | null>(op("updater", "check")),
  /** Downloads, verifies and installs `update`; on success the service ends this program. */
  async downloadAndInstall(update: Update, onEvent: (event: UpdateDownloadEvent) => void = () => undefined) {
    const event = `UPDATER_DOWNLOAD_${++updateDownloads}`;
    const stop = await listen<UpdateDownloadEvent>(event, ({ payload }) => onEvent(payload));
    try {
      await invoke<null>(op("updater", "download_and_install"), { rid: update.rid, event });
    } finally {
      stop();
    }
  },
};
export const processControl = {
  exit: (code = 0) => invoke<null>(op("process", "exit"), { code }),
  restart: () => invoke<null>(op("process", "restart")),
};

// ---- host commands ----
/** Evaluates `script` in the web view `label` (fire and forget; answers null). */
export const injectJs = (label: string, script: string) => invoke<null>("inject_js", { label, string: script });
/** Streams `url` into `destination`; progress arrives as "DOWNLOAD_PROGRESS" events. */
export const downloadFile = (url: string, destination: string) =>
  invoke<null>("download_file", { url, path: destination });
