import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { setCloudBinding } from "@/utils/cloud/binding";
import { createFakeCloud, type FakeAccount, type FakeCloud } from "@/utils/cloud/fake";
import { getFileMeta } from "@/utils/cloud/storage";
import { resetFilesystemForTests } from "@/utils/filesystem";
import { installFakeShell } from "@/utils/shell/fake";
import { op } from "@/utils/shell/operations";
import { askAheadAtStart, cachedStartQuestions, START_AHEAD_MS } from "./startAhead";

const cache = (value: Record<string, unknown>) => JSON.stringify({ _version: 1, ...value });
/** A local-file address as the shell makes it. */
const local = (path: string) => `http://127.0.0.1:4711/s3cret${path.split("/").map(encodeURIComponent).join("/")}`;
const media = (id: unknown, type: unknown, workspaceId: unknown = "ws1") => ({ id, type, workspaceId });
const full = cache({
  workspace: { id: "ws1" },
  facility: { id: "fac1", template: { id: "tpl-f" } },
  templateDocs: {
    template: { id: "tpl-cached" },
    media: [media("pic", "image"), media("clip", "video"), media("guide", "pdf")],
  },
});

describe("what a stored configuration names", () => {
  it("its workspace, facility, the facility's template and the media files the sync asks about", () => {
    expect(cachedStartQuestions(full)).toEqual({
      docs: [
        { collection: "Workspace", id: "ws1" },
        { collection: "facilities", id: "fac1" },
        { collection: "templates", id: "tpl-f" },
      ],
      files: [
        "Workspaces/ws1/media/images/pic",
        "Workspaces/ws1/media/videos/clip",
        "Workspaces/ws1/media/images/clip",
        "Workspaces/ws1/media/pdfs/guide",
      ],
      localFiles: [],
    });
  });

  it("the cached bundle's template when the facility names none", () => {
    expect(cachedStartQuestions(cache({ facility: { id: "fac1" }, templateDocs: { template: { id: "tpl-cached" } } })).docs).toEqual([
      { collection: "facilities", id: "fac1" },
      { collection: "templates", id: "tpl-cached" },
    ]);
  });

  it.each([
    ["nothing stored", null],
    ["an empty text", ""],
    ["text that is not JSON", "{not json"],
    ["JSON null", "null"],
    ["a list", "[1,2]"],
    ["a text", '"veltrano"'],
    ["another version", JSON.stringify({ _version: 0, workspace: { id: "ws1" } })],
    ["no version", JSON.stringify({ workspace: { id: "ws1" } })],
    ["ids that are no texts", cache({ workspace: { id: 7 }, facility: { id: ["fac1"] }, templateDocs: { template: { id: null } } })],
    ["empty ids", cache({ workspace: { id: "" }, facility: { id: "", template: { id: "" } } })],
    ["members of the wrong kind", cache({ workspace: "ws1", facility: ["fac1"], templateDocs: "x" })],
  ])("nothing for %s", (_name, stored) => {
    expect(cachedStartQuestions(stored)).toEqual({ docs: [], files: [], localFiles: [] });
  });

  it.each([
    ["a media list that is no list", { media: { pic: media("pic", "image") } }, []],
    ["entries that are no objects", { media: [null, "pic", 3] }, []],
    ["ids that are unsafe file names", { media: [media("../x", "image"), media("a/b", "image"), media(".", "image"), media("", "image"), media("a\u0000b", "image")] }, []],
    ["types without a folder", { media: [media("m", "audio"), media("n", undefined)] }, []],
    ["no workspace of their own", { media: [{ id: "pic", type: "image" }, media("pic", "image", 5), media("pic", "image", "")] }, []],
    ["ids with any letters", { media: [media("vue du port été", "image")] }, ["Workspaces/ws1/media/images/vue du port été"]],
  ])("media files: %s", (_name, templateDocs, files) => {
    expect(cachedStartQuestions(cache({ templateDocs })).files).toEqual(files);
  });

  it.each<[string, unknown[], string[]]>([
    [
      "the local copies the media and covers point at",
      [
        { ...media("pic", "image"), url: local("/data/media/images/pic.jpg") },
        { ...media("clip", "video"), url: local("/data/media/videos/clip.mp4"), coverUrl: local("/data/media/images/clip.jpg") },
      ],
      ["/data/media/images/pic.jpg", "/data/media/videos/clip.mp4", "/data/media/images/clip.jpg"],
    ],
    ["names in any letters", [{ ...media("vue été", "image"), url: local("/data/media/images/vue été.jpg") }], ["/data/media/images/vue été.jpg"]],
    [
      "not addresses in the cloud, nor values that are no local-file addresses",
      [
        { ...media("pic", "image"), url: "https://files.example.test/pic.jpg" },
        { ...media("doc", "pdf"), url: 7, coverUrl: ["x"] },
        { ...media("bad", "image"), url: "http://127.0.0.1:4711/s3cret/data/%E0%A4%A.jpg" },
      ],
      [],
    ],
    ["not for ids that are unsafe file names", [{ ...media("../x", "image"), url: local("/data/media/images/x.jpg") }], []],
  ])("local copies: %s", (_name, items, localFiles) => {
    expect(cachedStartQuestions(cache({ templateDocs: { media: items } })).localFiles).toEqual(localFiles);
  });
});

describe("asking ahead at start", () => {
  let fake: FakeCloud;
  const operator: FakeAccount = { uid: "op1", email: "op@x.test", password: "pw", claims: {} };
  const other: FakeAccount = { uid: "op2", email: "other@x.test", password: "pw", claims: {} };
  const flush = () => vi.advanceTimersByTimeAsync(0);

  beforeEach(() => {
    vi.useFakeTimers();
    fake = createFakeCloud();
    fake.accounts.push(operator, other);
    fake.files.set("Workspaces/ws1/media/images/pic", { fullPath: "Workspaces/ws1/media/images/pic", size: 10, url: "u" });
    setCloudBinding(fake.binding);
  });
  afterEach(() => {
    setCloudBinding(undefined);
    vi.useRealTimers();
  });

  it("asks nothing before an account is known, then everything at once; the sync's question gets the early answer", async () => {
    const metadata = vi.spyOn(fake.binding.storage, "metadata");
    askAheadAtStart(full);
    await flush();
    expect(fake.listenerCount("users", "op1")).toBe(0);
    expect(metadata).not.toHaveBeenCalled();
    fake.setAccount(operator);
    await flush();
    expect(["users/op1", "Workspace/ws1", "facilities/fac1", "templates/tpl-f"].map((k) => fake.listenerCount(...(k.split("/") as [string, string])))).toEqual([1, 1, 1, 1]);
    expect(metadata).toHaveBeenCalledTimes(4);
    await expect(getFileMeta("Workspaces/ws1/media/images/pic")).resolves.toMatchObject({ size: 10 });
    expect(metadata).toHaveBeenCalledTimes(4);
    // Once: a second question asks the store again.
    await getFileMeta("Workspaces/ws1/media/images/pic");
    expect(metadata).toHaveBeenCalledTimes(5);
  });

  it("an early question that failed is asked again by its reader; a late reader asks afresh", async () => {
    const metadata = vi.spyOn(fake.binding.storage, "metadata");
    askAheadAtStart(full);
    fake.setAccount(operator);
    await flush();
    // The video was not in the store when asked early; it is now.
    fake.files.set("Workspaces/ws1/media/videos/clip", { fullPath: "Workspaces/ws1/media/videos/clip", size: 99, url: "v" });
    await expect(getFileMeta("Workspaces/ws1/media/videos/clip")).resolves.toMatchObject({ size: 99 });
    expect(metadata).toHaveBeenCalledTimes(5);
    fake.files.set("Workspaces/ws1/media/images/pic", { fullPath: "Workspaces/ws1/media/images/pic", size: 11, url: "u" });
    await vi.advanceTimersByTimeAsync(START_AHEAD_MS);
    await expect(getFileMeta("Workspaces/ws1/media/images/pic")).resolves.toMatchObject({ size: 11 });
  });

  it("in the shell, asks for the local copies' facts at once, before the account is known", async () => {
    const stored = cache({ templateDocs: { media: [{ ...media("pic", "image"), url: local("/data/media/images/pic.jpg") }] } });
    resetFilesystemForTests();
    const shell = installFakeShell();
    try {
      askAheadAtStart(stored);
      expect(shell.callsOf(op("fs", "stat"))).toEqual([expect.objectContaining({ path: "/data/media/images/pic.jpg" })]);
    } finally {
      shell.uninstall();
    }
  });

  it("the documents close once their time is over, and at once when another account signs in", async () => {
    askAheadAtStart(full);
    fake.setAccount(operator);
    await flush();
    await vi.advanceTimersByTimeAsync(START_AHEAD_MS);
    expect(fake.listenerCount("facilities", "fac1")).toBe(0);

    askAheadAtStart(full);
    await flush();
    expect(fake.listenerCount("facilities", "fac1")).toBe(1);
    fake.setAccount(other);
    await flush();
    expect(fake.listenerCount("facilities", "fac1")).toBe(0);
    expect(fake.listenerCount("users", "op1")).toBe(0);
    expect(fake.listenerCount("users", "op2")).toBe(0);
  });
});
