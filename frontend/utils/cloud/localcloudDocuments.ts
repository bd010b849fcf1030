// Documents over HTTP and server-sent events, for the local stand-in of the hosted services.
import type { DocumentsBinding, StoredDoc } from "./bindingTypes";
import { CloudError } from "./errors";

interface WireDoc {
  id: string;
  exists: boolean;
  data: Record<string, unknown> | null;
}

export interface LocalcloudDeps {
  /** "http://127.0.0.1:PORT" */
  origin: string;
  getIdToken: () => Promise<string | null>;
  fetch?: typeof fetch;
  EventSource?: typeof EventSource;
}

const segment = (value: string) => encodeURIComponent(value);
const docPath = (collection: string, id: string) => `${segment(collection)}/${segment(id)}`;

const toStored = (wire: WireDoc): StoredDoc | null =>
  wire.exists && wire.data ? { id: wire.id, data: wire.data } : null;

async function errorOf(response: Response): Promise<CloudError> {
  try {
    const body = (await response.json()) as { error?: { code?: string; message?: string } };
    if (body.error?.code) return new CloudError(body.error.code, body.error.message);
  } catch {
    // not JSON: fall through to the status
  }
  return new CloudError(response.status === 401 ? "unauthenticated" : "unknown", `HTTP ${response.status}`);
}

export function createLocalcloudDocuments(deps: LocalcloudDeps): DocumentsBinding {
  const doFetch = (...args: Parameters<typeof fetch>) => (deps.fetch ?? globalThis.fetch)(...args);

  async function request(method: string, path: string, body?: unknown): Promise<unknown> {
    const token = await deps.getIdToken();
    const headers: Record<string, string> = {};
    if (token) headers.Authorization = `Bearer ${token}`;
    if (body !== undefined) headers["Content-Type"] = "application/json";
    let response: Response;
    try {
      response = await doFetch(`${deps.origin}/v1/${path}`, {
        method,
        headers,
        body: body === undefined ? undefined : JSON.stringify(body),
      });
    } catch (error) {
      throw new CloudError("unavailable", error instanceof Error ? error.message : String(error));
    }
    if (!response.ok) throw await errorOf(response);
    return response.json();
  }

  return {
    async get(collection, id) {
      return toStored((await request("GET", `documents/${docPath(collection, id)}`)) as WireDoc);
    },
    async update(collection, id, fields) {
      await request("PATCH", `documents/${docPath(collection, id)}`, { data: fields });
    },
    async create() {
      // The stand-in serves no document creation; the kiosk creates nothing.
      throw new CloudError("unimplemented", "Creating documents is not served here");
    },
    async remove() {
      throw new CloudError("unimplemented", "Deleting documents is not served here");
    },
    listen(collection, id, onSnapshot, onError) {
      let source: EventSource | undefined;
      let retryTimer: ReturnType<typeof setTimeout> | undefined;
      let attempt = 0;
      let stopped = false;
      const stop = () => {
        stopped = true;
        clearTimeout(retryTimer);
        source?.close();
      };
      const fail = (error: unknown) => {
        if (stopped) return;
        stop();
        onError(error);
      };
      const open = () => {
        deps.getIdToken().then((token) => {
          if (stopped) return;
          const Source = deps.EventSource ?? globalThis.EventSource;
          const query = token ? `?token=${encodeURIComponent(token)}` : "";
          const current = new Source(`${deps.origin}/v1/listen/${docPath(collection, id)}${query}`);
          source = current;
          current.addEventListener("snapshot", (event) => {
            if (stopped) return;
            attempt = 0;
            let doc: StoredDoc | null;
            try {
              doc = toStored(JSON.parse((event as MessageEvent<string>).data) as WireDoc);
            } catch (error) {
              fail(new CloudError("internal", `Bad snapshot: ${String(error)}`));
              return;
            }
            onSnapshot(doc);
          });
          current.addEventListener("error", (event) => {
            if (stopped) return;
            const data = (event as MessageEvent<unknown>).data;
            if (typeof data === "string" && data) {
              // The service refused the listen: it closes the stream and so do we.
              let code = "unknown";
              let message: string | undefined;
              try {
                const body = JSON.parse(data) as { error?: { code?: string; message?: string } };
                code = body.error?.code ?? code;
                message = body.error?.message;
              } catch {
                // keep "unknown"
              }
              fail(new CloudError(code, message));
              return;
            }
            // A lost connection: open again with a fresh token, waiting longer each time.
            current.close();
            retryTimer = setTimeout(open, Math.min(1000 * 2 ** attempt, 30_000));
            attempt += 1;
          });
        }, fail);
      };
      open();
      return stop;
    },
  };
}
