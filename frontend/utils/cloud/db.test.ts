import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { setCloudBinding } from "./binding";
import { createDoc, getDocById, onDoc, updateDoc } from "./db";
import { createFakeCloud, type FakeCloud } from "./fake";

let fake: FakeCloud;
beforeEach(() => {
  fake = createFakeCloud();
  setCloudBinding(fake.binding);
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(1_700_000_000_123);
});
afterEach(() => {
  setCloudBinding(undefined);
  vi.useRealTimers();
});

describe("updateDoc", () => {
  beforeEach(() => {
    fake.setDoc("facilities", "f1", {
      title: "Lobby", workspaceId: "w1", companyName: "Old", template: { id: "t0", title: "Kept?" },
      created: 1, createdBy: "creator", updated: 2, updatedBy: "someone",
    });
  });

  it("writes empty texts and lists, drops nulls at depth, replaces nested objects whole and never the creation stamps", async () => {
    const result = await updateDoc("u1", "facilities", {
      id: "f1",
      companyName: "",
      visitorNames: [],
      template: { id: "t1", title: null as unknown as string },
      created: 99,
      createdBy: "intruder",
    });
    const written = { companyName: "", visitorNames: [], template: { id: "t1" }, updated: 1_700_000_000_123, updatedBy: "u1" };
    expect(fake.updates).toEqual([{ collection: "facilities", id: "f1", fields: written }]);
    expect(result).toEqual({ id: "f1", ...written });
    expect(fake.docs.get("facilities/f1")).toMatchObject({ created: 1, createdBy: "creator", title: "Lobby", template: { id: "t1" } });
  });

  it("removes null entries of lists", async () => {
    await updateDoc("u1", "facilities", { id: "f1", visitorNames: ["Ann", null as unknown as string, "Bo"] });
    expect(fake.updates[0].fields.visitorNames).toEqual(["Ann", "Bo"]);
  });

  it("rejects with the service's code when the document does not exist", async () => {
    await expect(updateDoc("u1", "facilities", { id: "missing", companyName: "x" })).rejects.toMatchObject({ code: "not-found" });
  });
});

describe("which id wins", () => {
  beforeEach(() => fake.setDoc("content", "doc-id", { id: "x", title: "T" }));

  it("a one-off read lets a stored field named id replace the document id", async () => {
    expect(await getDocById("content", "doc-id")).toEqual({ id: "x", title: "T" });
  });

  it("a live listener always reports the document id", async () => {
    const seen: unknown[] = [];
    const stop = onDoc("content", "doc-id", ({ doc }) => seen.push(doc));
    await Promise.resolve();
    stop();
    expect(seen).toEqual([{ id: "doc-id", title: "T" }]);
  });

  it("a missing document reads as null", async () => {
    expect(await getDocById("content", "nope")).toBeNull();
  });
});

describe("onDoc", () => {
  it("follows changes and reports a failure once with a null document", async () => {
    fake.setDoc("templates", "t1", { title: "A" });
    const seen: { doc: unknown; code?: string }[] = [];
    onDoc("templates", "t1", ({ doc, error }) => seen.push({ doc, code: (error as { code?: string })?.code }));
    await Promise.resolve();
    fake.setDoc("templates", "t1", { title: "B" });
    fake.failListeners("templates", "t1", "permission-denied");
    fake.setDoc("templates", "t1", { title: "C" });
    expect(seen).toEqual([
      { doc: { id: "t1", title: "A" }, code: undefined },
      { doc: { id: "t1", title: "B" }, code: undefined },
      { doc: null, code: "permission-denied" },
    ]);
  });
});

describe("createDoc", () => {
  it("stamps creation and update alike, drops a given id and nulls", async () => {
    const created = await createDoc("u1", "content", { id: "mine", title: "T", parentId: null as unknown as string });
    const now = 1_700_000_000_123;
    expect(created).toEqual({ id: expect.not.stringMatching(/^mine$/), title: "T", created: now, createdBy: "u1", updated: now, updatedBy: "u1" });
    expect(fake.docs.get(`content/${created.id}`)).toEqual({ title: "T", created: now, createdBy: "u1", updated: now, updatedBy: "u1" });
  });
});
