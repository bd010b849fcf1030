import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { act, renderHook } from "@testing-library/react";
import type { ReactNode } from "react";
import { AuthContext } from "@/utils/auth/context";
import type { CurrentUser } from "@/utils/auth/currentUser";
import { setCloudBinding } from "./binding";
import { createFakeCloud, type FakeCloud } from "./fake";
import { useDoc } from "./useDoc";
import { onDoc } from "./db";

let fake: FakeCloud;
beforeEach(() => {
  fake = createFakeCloud();
  setCloudBinding(fake.binding);
});
afterEach(() => setCloudBinding(undefined));

const operator: CurrentUser = { id: "u1", email: "op@x.test", isAdmin: false };

function renderDoc(initial: { user: CurrentUser | null | undefined; id: string | undefined }) {
  let user = initial.user;
  const wrapper = ({ children }: { children: ReactNode }) => (
    <AuthContext.Provider value={{ user, updateUser: async () => undefined }}>{children}</AuthContext.Provider>
  );
  const hook = renderHook(({ id }: { id: string | undefined }) => useDoc("facilities", id), {
    wrapper,
    initialProps: { id: initial.id },
  });
  return {
    ...hook,
    setUser(next: CurrentUser | null | undefined, id = initial.id) {
      user = next;
      hook.rerender({ id });
    },
  };
}

const flush = () => act(async () => {});

describe("useDoc", () => {
  it.each([
    ["the user is not yet known", undefined, "f1", [undefined, "loading"]],
    ["signed out", null, "f1", [null, "error"]],
    ["signed in without an id", operator, undefined, [undefined, "empty"]],
    ["signed in with an empty id", operator, "", [undefined, "empty"]],
  ] as const)("starts no listener when %s", async (_name, user, id, expected) => {
    fake.setDoc("facilities", "f1", { title: "A" });
    const { result } = renderDoc({ user, id });
    await flush();
    expect(result.current).toEqual(expected);
    expect(fake.listenerCount("facilities", "f1")).toBe(0);
  });

  it("gives null with success for a document that does not exist", async () => {
    const { result } = renderDoc({ user: operator, id: "missing" });
    expect(result.current).toEqual([undefined, "loading"]);
    await flush();
    expect(result.current).toEqual([null, "success"]);
  });

  it("keeps the previous document, loading, until the new id's first snapshot", async () => {
    fake.setDoc("facilities", "a", { title: "A" });
    fake.setDoc("facilities", "b", { title: "B" });
    const { result, rerender } = renderDoc({ user: operator, id: "a" });
    await flush();
    expect(result.current).toEqual([{ id: "a", title: "A" }, "success"]);
    rerender({ id: "b" });
    expect(result.current).toEqual([{ id: "a", title: "A" }, "loading"]);
    await flush();
    expect(result.current).toEqual([{ id: "b", title: "B" }, "success"]);
    expect(fake.listenerCount("facilities", "a")).toBe(0);
  });

  it("turns a listener failure into null with error and does not restart by itself", async () => {
    fake.setDoc("facilities", "a", { title: "A" });
    const { result } = renderDoc({ user: operator, id: "a" });
    await flush();
    act(() => fake.failListeners("facilities", "a", "permission-denied"));
    expect(result.current).toEqual([null, "error"]);
    fake.setDoc("facilities", "a", { title: "A2" });
    await flush();
    expect(result.current).toEqual([null, "error"]);
  });

  it("follows live changes of the document", async () => {
    fake.setDoc("facilities", "a", { title: "A" });
    const { result } = renderDoc({ user: operator, id: "a" });
    await flush();
    act(() => fake.setDoc("facilities", "a", { title: "A2" }));
    expect(result.current).toEqual([{ id: "a", title: "A2" }, "success"]);
  });

  it("restarts when the account or its administrator flag changes, not on an edit of the user's document", async () => {
    fake.setDoc("facilities", "a", { title: "A" });
    let starts = 0;
    const listen = fake.binding.documents.listen;
    fake.binding.documents.listen = (...args) => {
      starts += 1;
      return listen(...args);
    };
    const view = renderDoc({ user: operator, id: "a" });
    await flush();
    view.setUser({ ...operator, name: "Renamed" });
    await flush();
    expect(starts).toBe(1);
    view.setUser({ ...operator, name: "Renamed", isAdmin: true });
    await flush();
    expect(starts).toBe(2);
    view.setUser({ id: "u2", email: "b@x.test", isAdmin: true });
    await flush();
    expect(starts).toBe(3);
    view.setUser(null);
    expect(view.result.current).toEqual([null, "error"]);
    expect(fake.listenerCount("facilities", "a")).toBe(0);
  });
});

describe("useDoc with a listener of the document open already", () => {
  it.each([
    ["at its first render with a known user", undefined, "b"],
    ["when its id changes to that document", "a", "b"],
  ])("hands out the open listener's snapshot %s, with success, and keeps that very object", async (_name, firstId, heldId) => {
    fake.setDoc("facilities", "a", { title: "A" });
    fake.setDoc("facilities", "b", { title: "B" });
    const stop = onDoc("facilities", heldId, () => undefined);
    await flush();
    const view = renderDoc({ user: operator, id: firstId ?? heldId });
    await flush();
    if (firstId) view.rerender({ id: heldId });
    const first = view.result.current;
    expect(first).toEqual([{ id: "b", title: "B" }, "success"]);
    await flush();
    expect(view.result.current[0]).toBe(first[0]);
    stop();
  });

  it("not from a listener opened under another account: the previous document stays, loading", async () => {
    fake.setDoc("facilities", "a", { title: "A" });
    const view = renderDoc({ user: operator, id: "a" });
    await flush();
    // The old account's listener is still open while the new account's first render runs.
    const stillOpen = onDoc("facilities", "a", () => undefined);
    view.setUser({ id: "u2", email: "b@x.test", isAdmin: false });
    expect(view.result.current[1]).toBe("loading");
    stillOpen();
  });
});
