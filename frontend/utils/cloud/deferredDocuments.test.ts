import { describe, expect, it, vi } from "vitest";
import type { DocumentsBinding, StoredDoc } from "./bindingTypes";
import { createDeferredDocuments } from "./deferredDocuments";

/** A binding whose listeners the test drives, and a load the test releases. */
function setup() {
  const listeners: { onSnapshot: (doc: StoredDoc | null) => void; onError: (e: unknown) => void; stop: ReturnType<typeof vi.fn> }[] = [];
  const inner: DocumentsBinding = {
    get: vi.fn(async (_c: string, id: string) => ({ id, data: { n: 1 } }) as unknown as StoredDoc),
    update: vi.fn(async () => undefined),
    create: vi.fn(async () => "new-id"),
    remove: vi.fn(async () => undefined),
    listen: vi.fn((_c, _id, onSnapshot, onError) => {
      const stop = vi.fn();
      listeners.push({ onSnapshot, onError, stop });
      return stop;
    }),
  };
  let release!: () => void;
  let fail!: (error: unknown) => void;
  const load = vi.fn(
    () =>
      new Promise<DocumentsBinding>((resolve, reject) => {
        release = () => resolve(inner);
        fail = reject;
      }),
  );
  return { inner, listeners, load, release: () => release(), fail: (e: unknown) => fail(e), documents: createDeferredDocuments(load) };
}
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("documents whose client loads at first use", () => {
  it("loads nothing until used, then once for every call made meanwhile", async () => {
    const { documents, load, release, inner } = setup();
    expect(load).not.toHaveBeenCalled();
    const calls = Promise.all([
      documents.get("facilities", "f1"),
      documents.update("facilities", "f1", { a: 1 }),
      documents.create("logs", { b: 2 }),
      documents.remove("logs", "l1"),
    ]);
    release();
    const [doc, , id] = await calls;
    expect(load).toHaveBeenCalledTimes(1);
    expect(doc).toMatchObject({ id: "f1" });
    expect(id).toBe("new-id");
    expect(inner.update).toHaveBeenCalledWith("facilities", "f1", { a: 1 });
    expect(inner.remove).toHaveBeenCalledWith("logs", "l1");
    await documents.get("facilities", "f2");
    expect(load).toHaveBeenCalledTimes(1);
  });

  it("rejects the calls of a failed load and loads again at the next use", async () => {
    const { documents, load, fail, release } = setup();
    const first = documents.get("facilities", "f1");
    fail(new Error("chunk did not arrive"));
    await expect(first).rejects.toThrow("chunk did not arrive");
    const second = documents.get("facilities", "f1");
    release();
    await expect(second).resolves.toMatchObject({ id: "f1" });
    expect(load).toHaveBeenCalledTimes(2);
  });

  it.each([
    ["stopped before the client loaded", true],
    ["stopped after", false],
  ])("a listener %s hears nothing more and leaves no listener behind", async (_name, early) => {
    const { documents, listeners, release, inner } = setup();
    const onSnapshot = vi.fn();
    const onError = vi.fn();
    const stop = documents.listen("facilities", "f1", onSnapshot, onError);
    if (early) stop();
    release();
    await settle();
    if (early) {
      expect(inner.listen).not.toHaveBeenCalled();
    } else {
      listeners[0].onSnapshot(null);
      expect(onSnapshot).toHaveBeenCalledWith(null);
      stop();
      expect(listeners[0].stop).toHaveBeenCalledTimes(1);
      listeners[0].onSnapshot(null);
      listeners[0].onError(new Error("late"));
    }
    expect(onSnapshot).toHaveBeenCalledTimes(early ? 0 : 1);
    expect(onError).not.toHaveBeenCalled();
  });

  it("tells a listener once when the client cannot load", async () => {
    const { documents, fail } = setup();
    const onSnapshot = vi.fn();
    const onError = vi.fn();
    documents.listen("facilities", "f1", onSnapshot, onError);
    fail(new Error("offline"));
    await settle();
    expect(onError).toHaveBeenCalledTimes(1);
    expect(onSnapshot).not.toHaveBeenCalled();
  });
});
