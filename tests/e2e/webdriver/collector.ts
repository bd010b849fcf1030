// A loopback stand-in for the usage-analytics service, for real-host tests: it takes event batches
// as the analytics browser library posts them (JSON {events: [...]}) and keeps each event's name and
// properties in arrival order. Build the page for it before startRig builds the host:
//
//   const collector = await startCollector();
//   Object.assign(process.env, collector.buildSettings);   // the analytics key and address of the page
//   const rig = await startRig(); ...
//   await collector.waitForEvent((e) => e.name === "Session Ended");
import { createServer, type IncomingMessage, type ServerResponse } from "node:http";
import { waitFor } from "./harness";

export type CollectedEvent = { name: string; properties: Record<string, unknown>; receivedAt: number };

export type Collector = {
  /** `http://127.0.0.1:<port>/2/httpapi`, the address the page posts to. */
  url: string;
  /** The page's build settings that point its analytics at this collector. */
  buildSettings: Record<string, string>;
  /** Every event received so far. */
  events: () => CollectedEvent[];
  /** The first event received after `since` (a position in `events()`) that `match` accepts. */
  waitForEvent: (match: (event: CollectedEvent) => boolean, options?: { since?: number; timeoutMs?: number }) => Promise<CollectedEvent>;
  stop: () => Promise<void>;
};

/** A 32-digit project key, as the build setting wants one; the collector accepts any. */
const testKey = "0123456789abcdef0123456789abcdef";
const maxBody = 1 << 20;

function answer(response: ServerResponse, status: number, body?: unknown) {
  response.writeHead(status, {
    "access-control-allow-origin": "*",
    "access-control-allow-headers": "*",
    "access-control-allow-methods": "POST, OPTIONS",
    ...(body === undefined ? {} : { "content-type": "application/json" }),
  });
  response.end(body === undefined ? undefined : JSON.stringify(body));
}

function readBody(request: IncomingMessage): Promise<string | undefined> {
  return new Promise((ok) => {
    let size = 0;
    const chunks: Buffer[] = [];
    request.on("data", (chunk: Buffer) => {
      size += chunk.length;
      if (size <= maxBody) chunks.push(chunk);
    });
    request.on("end", () => ok(size <= maxBody ? Buffer.concat(chunks).toString("utf8") : undefined));
    request.on("error", () => ok(undefined));
  });
}

export async function startCollector(siteName = "Collector test site"): Promise<Collector> {
  const received: CollectedEvent[] = [];
  const server = createServer(async (request, response) => {
    if (request.method === "OPTIONS") return answer(response, 204);
    if (request.method !== "POST") return answer(response, 405);
    const body = await readBody(request);
    let events: unknown[] = [];
    try {
      const parsed = JSON.parse(body ?? "") as { events?: unknown };
      if (Array.isArray(parsed.events)) events = parsed.events;
    } catch {
      return answer(response, 400, { code: 400, error: "invalid JSON" });
    }
    for (const event of events as { event_type?: unknown; event_properties?: unknown }[]) {
      received.push({
        name: String(event?.event_type ?? ""),
        properties: (event?.event_properties ?? {}) as Record<string, unknown>,
        receivedAt: Date.now(),
      });
    }
    answer(response, 200, { code: 200, events_ingested: events.length, payload_size_bytes: body?.length ?? 0, server_upload_time: Date.now() });
  });
  await new Promise<void>((ok) => server.listen(0, "127.0.0.1", ok));
  const { port } = server.address() as { port: number };
  const url = `http://127.0.0.1:${port}/2/httpapi`;
  return {
    url,
    buildSettings: { VITE_ANALYTICS_KEY_FACILITIES: testKey, VITE_ANALYTICS_SERVER_URL: url, VITE_SITE_NAME: siteName },
    events: () => [...received],
    waitForEvent: (match, { since = 0, timeoutMs = 30_000 } = {}) =>
      waitFor("an analytics event at the collector", () => received.slice(since).find(match), timeoutMs, 100).catch((error: unknown) => {
        const seen = received.slice(since).map((event) => `${event.name} ${JSON.stringify(event.properties)}`);
        throw new Error(`${String(error)}; received since then: ${seen.length ? seen.join("; ") : "nothing"}`);
      }),
    stop: () => new Promise<void>((ok) => {
      server.closeAllConnections();
      server.close(() => ok());
    }),
  };
}
