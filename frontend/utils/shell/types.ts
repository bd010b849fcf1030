// The shell client's public shapes. Only frontend/utils/shell touches the host's bridge; everything
// else imports these wrappers, and tests install a fake with `setShellBridge`.

export type ShellEvent<T = unknown> = { event: string; payload: T };
export type Unlisten = () => void;

/** The bridge as the rest of the client sees it (docs/bridge.md); absent in a plain browser.
 * `invoke` rejects with the host's error text, a plain string. */
export interface ShellBridge {
  invoke<T = unknown>(name: string, args?: Record<string, unknown>): Promise<T>;
  listen<T = unknown>(event: string, handler: (event: ShellEvent<T>) => void): Promise<Unlisten>;
  convertFileSrc(path: string): string;
  windowLabel: string;
  webviewLabel: string;
}

export type PhysicalSize = { width: number; height: number };
export type PhysicalPosition = { x: number; y: number };
export type Monitor = { name?: string | null; scaleFactor: number; size: PhysicalSize; position: PhysicalPosition };

export type WindowOptions = {
  url?: string;
  title?: string;
  alwaysOnTop?: boolean;
  closable?: boolean;
  decorations?: boolean;
  resizable?: boolean;
  skipTaskbar?: boolean;
  visible?: boolean;
  x?: number;
  y?: number;
  width?: number;
  height?: number;
};

export type WebviewOptions = {
  url: string;
  x: number;
  y: number;
  width: number;
  height: number;
  acceptFirstMouse?: boolean;
};

export type FileInfo = { isFile: boolean; isDirectory: boolean; isSymlink?: boolean; size: number; mtime?: number | null };

/** The per-user folders the shell resolves by the application's identifier. */
export type BaseDirectory = "appData" | "appConfig" | "appLocalData" | "appCache" | "appLog";
