import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { StoredDoc } from "./bindingTypes";
import { createSharedListeners } from "./sharedListeners";

// A binding's listen under the test's hand: each opened listener can be fed snapshots or failed.
function makeBinding() {
  const opened: { key: string; snap: (doc: StoredDoc | null) => void; fail: (e: unknown) => void; stopped: boolean }[] = [];
  const listen = vi.fn((collection: string, id: string, snap: (doc: StoredDoc | null) => void, fail: (e: unknown) => void) => {
    const entry = { key: `${collection}/${id}`, snap, fail, stopped: false };
    opened.push(entry);
    return () => {
      entry.stopped = true;
    };
  });
  return { listen, opened, open: () => opened.filter((o) => !o.stopped) };
}

const doc = (title: string): StoredDoc => ({ id: "f1", data: { title } });
const flush = () => Promise.resolve().then(() => undefined);

let binding: ReturnType<typeof makeBinding>;
let shared: ReturnType<typeof createSharedListeners>;
beforeEach(() => {
  vi.useFakeTimers();
  binding = makeBinding();
  shared = createSharedListeners(binding.listen);
});
afterEach(() => vi.useRealTimers());

describe("shared listeners", () => {
  it("a listener that joins a held document gets its last snapshot at once, without asking again", async () => {
    shared.hold("facilities", "f1", 15_000);
    binding.opened[0]!.snap(doc("A"));
    const seen: unknown[] = [];
    shared.listen("facilities", "f1", (d) => seen.push(d), () => seen.push("error"));
    expect(seen).toEqual([]); // as an event, not inside the call
    await flush();
    expect(seen).toEqual([doc("A")]);
    expect(binding.listen).toHaveBeenCalledTimes(1);
    binding.opened[0]!.snap(doc("B"));
    expect(seen).toEqual([doc("A"), doc("B")]);
  });

  it("a snapshot that comes before the replay is the last one the listener sees", async () => {
    shared.hold("facilities", "f1", 15_000);
    binding.opened[0]!.snap(doc("old"));
    const seen: unknown[] = [];
    shared.listen("facilities", "f1", (d) => seen.push(d), () => undefined);
    binding.opened[0]!.snap(doc("new"));
    await flush();
    expect(seen).toEqual([doc("new")]);
  });

  it("a listener that joins before the first snapshot gets it once", async () => {
    shared.hold("facilities", "f1", 15_000);
    const seen: unknown[] = [];
    shared.listen("facilities", "f1", (d) => seen.push(d), () => undefined);
    await flush();
    binding.opened[0]!.snap(null);
    await flush();
    expect(seen).toEqual([null]);
  });

  it("a listener stopped before its replay gets nothing", async () => {
    shared.hold("facilities", "f1", 15_000);
    binding.opened[0]!.snap(doc("A"));
    const seen: unknown[] = [];
    shared.listen("facilities", "f1", (d) => seen.push(d), () => undefined)();
    await flush();
    expect(seen).toEqual([]);
  });

  it.each([
    ["the last listener stops after the hold ran out", (stop: () => void) => { vi.advanceTimersByTime(15_000); stop(); }],
    ["the hold runs out after the last listener stopped", (stop: () => void) => { stop(); vi.advanceTimersByTime(15_000); }],
  ])("closes the binding's listener when %s, and not before", (_name, end) => {
    shared.hold("facilities", "f1", 15_000);
    const stop = shared.listen("facilities", "f1", () => undefined, () => undefined);
    vi.advanceTimersByTime(14_999);
    expect(binding.open()).toHaveLength(1);
    end(stop);
    expect(binding.open()).toHaveLength(0);
    // A later listener opens a new one.
    shared.listen("facilities", "f1", () => undefined, () => undefined);
    expect(binding.listen).toHaveBeenCalledTimes(2);
  });

  it("without a hold, listeners of one document share one listener that closes with the last", () => {
    const a = shared.listen("facilities", "f1", () => undefined, () => undefined);
    const b = shared.listen("facilities", "f1", () => undefined, () => undefined);
    shared.listen("facilities", "f2", () => undefined, () => undefined);
    expect(binding.listen).toHaveBeenCalledTimes(2);
    a();
    a(); // twice is once
    expect(binding.open().map((o) => o.key)).toEqual(["facilities/f1", "facilities/f2"]);
    b();
    expect(binding.open().map((o) => o.key)).toEqual(["facilities/f2"]);
  });

  it("a failure reaches every listener once; the next listener asks afresh", async () => {
    shared.hold("facilities", "f1", 15_000);
    const errors: unknown[] = [];
    shared.listen("facilities", "f1", () => undefined, (e) => errors.push(["a", e]));
    shared.listen("facilities", "f1", () => undefined, (e) => errors.push(["b", e]));
    binding.opened[0]!.fail("permission-denied");
    expect(errors).toEqual([["a", "permission-denied"], ["b", "permission-denied"]]);
    const later: unknown[] = [];
    shared.listen("facilities", "f1", (d) => later.push(d), () => later.push("error"));
    expect(binding.listen).toHaveBeenCalledTimes(2);
    binding.opened[1]!.snap(doc("A"));
    expect(later).toEqual([doc("A")]);
  });

  it("a listener the binding fails at once still hears of it, as an event", async () => {
    const failing = createSharedListeners((_c, _i, _snap, fail) => {
      fail("unavailable");
      return () => undefined;
    });
    const errors: unknown[] = [];
    failing.listen("facilities", "f1", () => undefined, (e) => errors.push(e));
    failing.hold("facilities", "f1", 1000);
    await flush();
    expect(errors).toEqual(["unavailable"]);
  });

  it("releasing the held documents closes those no one listens to; listeners in use keep theirs, newcomers open their own", async () => {
    shared.hold("facilities", "f1", 15_000);
    shared.hold("Workspace", "w1", 15_000);
    binding.opened[0]!.snap(doc("A"));
    const seen: unknown[] = [];
    shared.listen("Workspace", "w1", (d) => seen.push(d), () => undefined);
    shared.releaseHeld();
    expect(binding.open().map((o) => o.key)).toEqual(["Workspace/w1"]);
    const fresh: unknown[] = [];
    shared.listen("facilities", "f1", (d) => fresh.push(d), () => undefined);
    await flush();
    expect(fresh).toEqual([]); // no replay of what was opened before
    expect(binding.listen).toHaveBeenCalledTimes(3);
  });
});
