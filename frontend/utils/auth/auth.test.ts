import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { setCloudBinding } from "@/utils/cloud/binding";
import { createFakeCloud, type FakeCloud } from "@/utils/cloud/fake";
import { setPageControl } from "@/utils/preferences/page";
import { existingUser, onAuthChanged, signOut } from "./auth";
import { makeUserDisplayName, mergeCurrentUser } from "./currentUser";

let fake: FakeCloud;
const operator = { uid: "u1", email: "op@x.test", password: "pw" };
const admin = { uid: "a1", email: "ad@x.test", password: "pw", claims: { admin: true } };
const flush = async () => {
  for (let i = 0; i < 5; i++) await Promise.resolve();
};

beforeEach(() => {
  fake = createFakeCloud();
  fake.accounts.push(operator, admin);
  setCloudBinding(fake.binding);
  vi.spyOn(console, "warn").mockImplementation(() => {});
});
afterEach(() => {
  setCloudBinding(undefined);
  setPageControl(undefined);
  vi.restoreAllMocks();
});

describe("onAuthChanged", () => {
  it.each([
    ["no claim", undefined, false],
    ["the claim admin true", { admin: true }, true],
    ["the claim admin as text", { admin: "true" }, false],
  ])("an account with %s", async (_name, claims, isAdmin) => {
    const seen: unknown[] = [];
    onAuthChanged((user) => seen.push(user));
    fake.setAccount({ ...operator, claims });
    await flush();
    expect(seen.at(-1)).toEqual({ id: "u1", email: "op@x.test", isAdmin });
  });

  it("reports null for no account", async () => {
    const seen: unknown[] = [];
    onAuthChanged((user) => seen.push(user));
    await flush();
    expect(seen).toEqual([null]);
  });

  it("passes an account whose claims can't be read, with the flag last read for it, else false", async () => {
    const seen: unknown[] = [];
    onAuthChanged((user) => seen.push(user));
    fake.setAccount(admin);
    await flush();
    fake.claimsFail = true;
    const neverRead = { uid: "u-never-read", email: "new@x.test", password: "pw", claims: { admin: true } };
    fake.setAccount(neverRead);
    await flush();
    expect(seen.at(-1)).toEqual({ id: "u-never-read", email: "new@x.test", isAdmin: false });
    fake.setAccount(admin);
    await flush();
    expect(seen.at(-1)).toEqual({ id: "a1", email: "ad@x.test", isAdmin: true });
  });

  it("drops a late answer for an earlier account", async () => {
    const seen: unknown[] = [];
    onAuthChanged((user) => seen.push(user));
    await flush();
    fake.holdClaims = true;
    fake.setAccount(admin);
    fake.setAccount(null);
    fake.releaseClaims();
    await flush();
    expect(seen).toEqual([null, null]);
  });

  it("reports nothing after the subscription ends", async () => {
    const seen: unknown[] = [];
    const stop = onAuthChanged((user) => seen.push(user));
    await flush();
    stop();
    fake.setAccount(operator);
    await flush();
    expect(seen).toEqual([null]);
  });
});

describe("account operations", () => {
  it("sign-out ends the session, removes only the current workspace and loads \"/\"", async () => {
    const assign = vi.fn();
    setPageControl({ reload: vi.fn(), assign });
    localStorage.setItem("current-workspace", JSON.stringify("w1"));
    localStorage.setItem("veltrano-cache", JSON.stringify({ workspace: { id: "w1" } }));
    fake.setAccount(operator);
    await signOut();
    expect(await fake.binding.auth.getIdToken()).toBeNull();
    expect(localStorage.getItem("current-workspace")).toBeNull();
    expect(localStorage.getItem("veltrano-cache")).not.toBeNull();
    expect(assign).toHaveBeenCalledWith("/");
  });

  it.each([
    ["a known address", "op@x.test", true],
    ["an unknown address", "nobody@x.test", false],
  ])("existingUser for %s", async (_name, email, expected) => {
    expect(await existingUser(email)).toBe(expected);
  });
});

describe("current user", () => {
  const account = { id: "u1", email: "op@x.test", isAdmin: false };
  it.each([
    ["unknown account", undefined, undefined, undefined],
    ["signed out", null, null, null],
    ["user document not yet read", account, undefined, undefined],
    ["missing user document", account, null, account],
    ["the document's name is laid over", account, { id: "u1", email: "doc@x.test", name: "Op" }, { ...account, email: "doc@x.test", name: "Op" }],
    ["id and isAdmin stay the account's", account, { id: "other", email: "op@x.test", isAdmin: true }, account],
  ])("%s", (_name, acc, doc, expected) => {
    expect(mergeCurrentUser(acc, doc as never)).toEqual(expected);
  });

  it.each([
    ["the name first", { name: "Op", email: "e@x", id: "u" }, "Op"],
    ["the e-mail without a name", { name: "", email: "e@x", id: "u" }, "e@x"],
    ["the id without both", { email: "", id: "u" }, "u"],
  ])("display name: %s", (_name, user, expected) => {
    expect(makeUserDisplayName(user)).toBe(expected);
  });
});
