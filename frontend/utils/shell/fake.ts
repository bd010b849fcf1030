// An in-memory shell for tests: records every call, keeps windows and web views, answers
// file operations from a map, and lets the test emit events. Install it with `installFakeShell`.
import { setShellBridge } from "./bridge";
import { op, WEBVIEW_CREATED, WINDOW_CREATED } from "./operations";
import type { Monitor, ShellBridge, ShellEvent } from "./types";

export type FakeCall = { name: string; args: Record<string, unknown> };
type Handler = (name: string, args: Record<string, unknown>) => unknown;

export type FakeShellOptions = {
  appDataDir?: string;
  monitor?: Monitor | null;
  windowLabel?: string;
  /** Answer a created notice after window/web-view creation (default true). */
  notifyCreation?: boolean;
  /** Per-operation answers that win over the built-in ones; throw to reject. */
  handlers?: Record<string, Handler>;
};

export type FakeShell = {
  calls: FakeCall[];
  files: Map<string, string | { size: number }>;
  windows: Map<string, { visible: boolean; options: Record<string, unknown> }>;
  webviews: Map<string, { windowLabel: string; options: Record<string, unknown> }>;
  monitor: Monitor | null;
  emit: (event: string, payload: unknown) => void;
  callsOf: (name: string) => Record<string, unknown>[];
  uninstall: () => void;
};

/**
 * The local-file URL as the shell makes it: its listener's address and secret, then the path with
 * every byte other than A-Z a-z 0-9 - . _ ~ / percent-encoded.
 */
export function fakeFileSrc(path: string): string {
  const encodeSegment = (segment: string) =>
    encodeURIComponent(segment).replace(/[!'()*]/g, (c) => `%${c.charCodeAt(0).toString(16).toUpperCase()}`);
  return `http://127.0.0.1:1/fakeSecret${path.split("/").map(encodeSegment).join("/")}`;
}

export function installFakeShell(options: FakeShellOptions = {}): FakeShell {
  const appData = options.appDataDir ?? "/home/kiosk/.local/share/com.brindova.desktop-application-veltrano";
  const listeners = new Map<string, Set<(event: ShellEvent) => void>>();
  const shell: FakeShell = {
    calls: [],
    files: new Map(),
    windows: new Map([["main", { visible: true, options: {} }]]),
    webviews: new Map(),
    monitor: options.monitor === undefined
      ? { name: "fake", scaleFactor: 1, size: { width: 1920, height: 1080 }, position: { x: 0, y: 0 } }
      : options.monitor,
    emit(event, payload) {
      for (const handler of [...(listeners.get(event) ?? [])]) handler({ event, payload });
    },
    callsOf: (name) => shell.calls.filter((c) => c.name === name).map((c) => c.args),
    uninstall: () => setShellBridge(undefined),
  };
  const notify = options.notifyCreation ?? true;
  const later = (fn: () => void) => queueMicrotask(fn);
  const file = (args: Record<string, unknown>) => String(args.path);

  const builtIn: Record<string, Handler> = {
    [op("path", "resolve_directory")]: () => appData,
    [op("path", "join")]: (_, a) => (a.paths as string[]).join("/").replace(/\/+/g, "/"),
    [op("fs", "exists")]: (_, a) => shell.files.has(file(a)),
    [op("fs", "stat")]: (_, a) => {
      const entry = shell.files.get(file(a));
      if (entry === undefined) throw `No such file or directory: ${file(a)}`;
      const size = typeof entry === "string" ? new TextEncoder().encode(entry).length : entry.size;
      return { isFile: true, isDirectory: false, size };
    },
    [op("fs", "mkdir")]: () => null,
    [op("fs", "read_text_file")]: (_, a) => {
      const entry = shell.files.get(file(a));
      if (typeof entry !== "string") throw `No such file or directory: ${file(a)}`;
      return entry;
    },
    [op("fs", "write_text_file")]: (_, a) => (shell.files.set(file(a), String(a.data)), null),
    [op("window", "create")]: (_, a) => {
      const opts = a.options as Record<string, unknown>;
      const label = String(a.label);
      shell.windows.set(label, { visible: opts.visible !== false, options: opts });
      if (notify) later(() => shell.emit(WINDOW_CREATED, { label }));
      return null;
    },
    [op("webview", "create_webview")]: (_, a) => {
      const label = String(a.label);
      shell.webviews.set(label, { windowLabel: String(a.window), options: a.options as Record<string, unknown> });
      if (notify) later(() => shell.emit(WEBVIEW_CREATED, { label }));
      return null;
    },
    [op("window", "get_all_windows")]: () => [...shell.windows.keys()],
    [op("webview", "get_all_webviews")]: () =>
      [...shell.webviews.entries()].map(([label, w]) => ({ label, window: w.windowLabel })),
    [op("window", "show")]: (_, a) => setVisible(String(a.label ?? bridge.windowLabel), true),
    [op("window", "hide")]: (_, a) => setVisible(String(a.label ?? bridge.windowLabel), false),
    [op("window", "current_monitor")]: () => shell.monitor,
    [op("window", "primary_monitor")]: () => shell.monitor,
    [op("event", "emit")]: (_, a) => (shell.emit(String(a.event), a.payload), null),
    inject_js: () => null,
    download_file: (_, a) => (shell.files.set(String(a.path), { size: 0 }), null),
  };
  function setVisible(label: string, visible: boolean) {
    const w = shell.windows.get(label);
    if (!w) throw `window not found: ${label}`;
    w.visible = visible;
    return null;
  }

  const bridge: ShellBridge = {
    windowLabel: options.windowLabel ?? "main",
    webviewLabel: options.windowLabel ?? "main",
    async invoke<T>(name: string, args: Record<string, unknown> = {}) {
      shell.calls.push({ name, args });
      const handler = options.handlers?.[name] ?? builtIn[name];
      if (!handler) throw `Command ${name} not found`;
      return (await handler(name, args)) as T;
    },
    async listen<T>(event: string, handler: (e: ShellEvent<T>) => void) {
      const set = listeners.get(event) ?? new Set();
      listeners.set(event, set);
      const h = handler as (e: ShellEvent) => void;
      set.add(h);
      return () => void set.delete(h);
    },
    convertFileSrc: fakeFileSrc,
  };
  setShellBridge(bridge);
  return shell;
}
