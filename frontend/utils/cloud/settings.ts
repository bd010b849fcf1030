// Deployment settings of the cloud client, read from the build-time environment (VITE_* variables).
// None carries a secret: a web API key only identifies the project.

export type DocumentsBindingName = "firestore" | "localcloud";

export interface CloudSettings {
  firebase: {
    apiKey: string;
    authDomain: string;
    projectId: string;
    storageBucket: string;
    messagingSenderId: string;
    appId: string;
    measurementId: string;
  };
  /** "127.0.0.1:PORT" of the local stand-in; sign-in, functions and files connect there when set. */
  emulatorHost?: string;
  documents: DocumentsBindingName;
  /** Titles of the maker's internal and demonstration workspaces. */
  internalWorkspaceTitles: string[];
}

type Env = Record<string, string | boolean | undefined>;

const text = (env: Env, name: string): string => {
  const value = env[name];
  return typeof value === "string" ? value.trim() : "";
};

/** Parses the settings; unknown binding names fall back to the default for the emulator setting. */
export function readCloudSettings(env: Env): CloudSettings {
  const emulatorHost = text(env, "VITE_CLOUD_EMULATOR_HOST") || undefined;
  const binding = text(env, "VITE_CLOUD_DOCUMENTS");
  const documents: DocumentsBindingName =
    binding === "firestore" || binding === "localcloud" ? binding : emulatorHost ? "localcloud" : "firestore";
  return {
    firebase: {
      apiKey: text(env, "VITE_FIREBASE_API_KEY"),
      authDomain: text(env, "VITE_FIREBASE_AUTH_DOMAIN"),
      projectId: text(env, "VITE_FIREBASE_PROJECT_ID"),
      storageBucket: text(env, "VITE_FIREBASE_STORAGE_BUCKET"),
      messagingSenderId: text(env, "VITE_FIREBASE_MESSAGING_SENDER_ID"),
      appId: text(env, "VITE_FIREBASE_APP_ID"),
      measurementId: text(env, "VITE_FIREBASE_MEASUREMENT_ID"),
    },
    emulatorHost,
    documents,
    internalWorkspaceTitles: text(env, "VITE_INTERNAL_WORKSPACE_TITLES")
      .split(",")
      .map((title) => title.trim())
      .filter(Boolean),
  };
}

/** Splits "host:port" (an http:// prefix is allowed). */
export function splitHost(hostAndPort: string): { host: string; port: number; origin: string } {
  const url = new URL(/^https?:\/\//.test(hostAndPort) ? hostAndPort : `http://${hostAndPort}`);
  const port = Number(url.port || 80);
  return { host: url.hostname, port, origin: `${url.protocol}//${url.host}` };
}

let settings: CloudSettings | undefined;
/** The settings of this build, read once. */
export function getCloudSettings(): CloudSettings {
  settings ??= readCloudSettings(import.meta.env as unknown as Env);
  return settings;
}
