import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createLocalcloudDocuments } from "./localcloudDocuments";

type Handler = (event: Event) => void;
class FakeSource {
  static last: FakeSource[] = [];
  handlers = new Map<string, Handler[]>();
  closed = false;
  constructor(public url: string) {
    FakeSource.last.push(this);
  }
  addEventListener(type: string, handler: Handler) {
    this.handlers.set(type, [...(this.handlers.get(type) ?? []), handler]);
  }
  close() {
    this.closed = true;
  }
  emit(type: string, data?: string) {
    const event = data === undefined ? new Event(type) : new MessageEvent(type, { data });
    for (const handler of this.handlers.get(type) ?? []) handler(event);
  }
}

const json = (status: number, body: unknown) =>
  new Response(JSON.stringify(body), { status, headers: { "content-type": "application/json" } });

let fetchMock: ReturnType<typeof vi.fn>;
let token: string | null;
const make = () =>
  createLocalcloudDocuments({
    origin: "http://127.0.0.1:9",
    getIdToken: async () => token,
    fetch: fetchMock as unknown as typeof fetch,
    EventSource: FakeSource as unknown as typeof EventSource,
  });

beforeEach(() => {
  FakeSource.last = [];
  token = "tok/1";
  fetchMock = vi.fn();
});
afterEach(() => vi.useRealTimers());

describe("requests", () => {
  it("reads a document with the token and encoded path segments", async () => {
    fetchMock.mockResolvedValue(json(200, { id: "a b", exists: true, data: { title: "T" } }));
    expect(await make().get("facilities", "a b")).toEqual({ id: "a b", data: { title: "T" } });
    const [url, init] = fetchMock.mock.calls[0];
    expect(url).toBe("http://127.0.0.1:9/v1/documents/facilities/a%20b");
    expect(init).toMatchObject({ method: "GET", headers: { Authorization: "Bearer tok/1" } });
  });

  it("reads a missing document as null", async () => {
    fetchMock.mockResolvedValue(json(200, { id: "x", exists: false, data: null }));
    expect(await make().get("facilities", "x")).toBeNull();
  });

  it("sends an update as {data} with PATCH", async () => {
    fetchMock.mockResolvedValue(json(200, { id: "f1", data: {} }));
    await make().update("facilities", "f1", { companyName: "ACME" });
    const [url, init] = fetchMock.mock.calls[0];
    expect(url).toBe("http://127.0.0.1:9/v1/documents/facilities/f1");
    expect(init.method).toBe("PATCH");
    expect(JSON.parse(init.body)).toEqual({ data: { companyName: "ACME" } });
  });

  it.each([
    ["a refused read", json(403, { error: { code: "permission-denied", message: "Missing" } }), "permission-denied"],
    ["a missing token", json(401, { error: { code: "unauthenticated", message: "x" } }), "unauthenticated"],
    ["a body that is not JSON", new Response("oops", { status: 500 }), "unknown"],
  ])("rejects %s with its code", async (_name, response, code) => {
    fetchMock.mockResolvedValue(response);
    await expect(make().get("Workspace", "w")).rejects.toMatchObject({ code });
  });

  it("rejects a network failure as unavailable", async () => {
    fetchMock.mockRejectedValue(new TypeError("Failed to fetch"));
    await expect(make().get("Workspace", "w")).rejects.toMatchObject({ code: "unavailable" });
  });
});

describe("listen", () => {
  const start = async () => {
    const snapshots: unknown[] = [];
    const errors: unknown[] = [];
    const stop = make().listen("facilities", "f1", (doc) => snapshots.push(doc), (error) => errors.push(error));
    await vi.waitFor(() => expect(FakeSource.last.length).toBeGreaterThan(0));
    return { snapshots, errors, stop };
  };

  it("passes the token in the query and reports snapshots in order", async () => {
    const { snapshots } = await start();
    const source = FakeSource.last[0];
    expect(source.url).toBe("http://127.0.0.1:9/v1/listen/facilities/f1?token=tok%2F1");
    source.emit("snapshot", JSON.stringify({ id: "f1", exists: true, data: { title: "A" } }));
    source.emit("snapshot", JSON.stringify({ id: "f1", exists: false, data: null }));
    expect(snapshots).toEqual([{ id: "f1", data: { title: "A" } }, null]);
  });

  it("closes and reports once when the service refuses", async () => {
    const { snapshots, errors } = await start();
    const source = FakeSource.last[0];
    source.emit("error", JSON.stringify({ error: { code: "permission-denied", message: "no" } }));
    source.emit("snapshot", JSON.stringify({ id: "f1", exists: true, data: {} }));
    expect(source.closed).toBe(true);
    expect(errors).toEqual([expect.objectContaining({ code: "permission-denied" })]);
    expect(snapshots).toEqual([]);
  });

  it("opens again with a fresh token after a lost connection, without reporting an error", async () => {
    vi.useFakeTimers();
    const { errors, stop } = await start();
    token = "tok2";
    FakeSource.last[0].emit("error");
    expect(FakeSource.last[0].closed).toBe(true);
    await vi.advanceTimersByTimeAsync(1000);
    expect(FakeSource.last).toHaveLength(2);
    expect(FakeSource.last[1].url).toContain("token=tok2");
    expect(errors).toEqual([]);
    stop();
    expect(FakeSource.last[1].closed).toBe(true);
  });

  it("stopping before the token arrives opens nothing", async () => {
    const stop = make().listen("facilities", "f1", () => {}, () => {});
    stop();
    await Promise.resolve();
    await Promise.resolve();
    expect(FakeSource.last).toEqual([]);
  });
});
