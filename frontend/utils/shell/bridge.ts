// The one place that reads the host's injected bridge object. Everything else goes through the
// wrappers of this folder; tests install a fake with `setShellBridge`.
import type { ShellBridge, ShellEvent, Unlisten } from "./types";

/** The object as the host injects it: `listen` answers a subscription id, `unlisten` ends it. */
type HostBridge = Omit<ShellBridge, "listen"> & {
  listen(event: string, handler: (event: ShellEvent & { id: number }) => void): Promise<number>;
  unlisten(event: string, id: number): Promise<void>;
};

function adaptHostBridge(host: HostBridge): ShellBridge {
  return {
    windowLabel: host.windowLabel,
    webviewLabel: host.webviewLabel,
    invoke: (name, args) => host.invoke(name, args) as never,
    convertFileSrc: (path) => host.convertFileSrc(path),
    async listen(event, handler) {
      const id = await host.listen(event, handler as (event: ShellEvent) => void);
      return (() => void host.unlisten(event, id).catch(() => undefined)) as Unlisten;
    },
  };
}
let adapted: { host: HostBridge; bridge: ShellBridge } | undefined;

/** Name of the global the host injects into its own pages (docs/bridge.md). */
export const BRIDGE_GLOBAL = "__VELTRANO__";

let installed: ShellBridge | null | undefined;

/** Replaces the bridge (tests); `undefined` goes back to reading the page's global. */
export function setShellBridge(bridge: ShellBridge | null | undefined): void {
  installed = bridge;
}

/** The bridge, read lazily so a fake installed after module load still takes effect. */
export function getShellBridge(): ShellBridge | null {
  if (installed !== undefined) return installed;
  const host = (globalThis as Record<string, unknown>)[BRIDGE_GLOBAL] as HostBridge | undefined;
  if (!host) return null;
  if (adapted?.host !== host) adapted = { host, bridge: adaptHostBridge(host) };
  return adapted.bridge;
}

/** True when a shell bridge is there now; read each time, so that a fake shell installed by a test counts. */
export function hasShellBridge(): boolean {
  return getShellBridge() !== null;
}

function requireBridge(): ShellBridge {
  const bridge = getShellBridge();
  if (!bridge) throw new Error("Not running in the desktop shell");
  return bridge;
}

export function invoke<T = unknown>(name: string, args: Record<string, unknown> = {}): Promise<T> {
  try {
    return requireBridge().invoke<T>(name, args);
  } catch (error) {
    return Promise.reject(error);
  }
}

export function listen<T = unknown>(
  event: string,
  handler: (event: { event: string; payload: T }) => void,
): Promise<() => void> {
  try {
    return requireBridge().listen<T>(event, handler);
  } catch (error) {
    return Promise.reject(error);
  }
}

/** A URL under which the page can load a file of the application-data directory. */
export function convertFileSrc(path: string): string {
  return requireBridge().convertFileSrc(path);
}

export function getCurrentWindowLabel(): string {
  return getShellBridge()?.windowLabel ?? "main";
}

export function getCurrentWebviewLabel(): string {
  return getShellBridge()?.webviewLabel ?? "main";
}
