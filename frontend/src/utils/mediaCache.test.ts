import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { MediaWithUrl, TemplateDocs } from "@/src/types";
import { setCloudBinding } from "@/utils/cloud";
import { createFakeCloud, type FakeCloud } from "@/utils/cloud/fake";
import { resetFilesystemForTests } from "@/utils/filesystem";
import { fakeFileSrc, installFakeShell, type FakeShell } from "@/utils/shell/fake";
import { getShellBridge } from "@/utils/shell";
import { createMediaSync, getCloudAssets, getFileExtension, allMediaFilesExist, isSafeMediaId, type MediaSyncContext } from "./mediaCache";

const DIR = "/data";
const stamps = { created: 0, createdBy: "u", updated: 0, updatedBy: "u" };
const media = (id: string, type: string): MediaWithUrl =>
  ({ id, type, workspaceId: "w", dimensions: { width: 1, height: 1 }, url: `http://store/${id}`, downloadUrl: `http://store/${id}`, ...stamps }) as MediaWithUrl;
const docsWith = (list: MediaWithUrl[]): TemplateDocs =>
  ({ template: { id: "t", title: "T", workspaceId: "w", ...stamps }, traits: [], media: list, content: [], tools: [], consents: [] }) as TemplateDocs;

let cloud: FakeCloud;
let shell: FakeShell;
/** Store file with its content type and size; its download writes a local file of `written` bytes. */
function storeFile(path: string, contentType: string, size: number, written = size) {
  const url = `http://store/${path}`;
  cloud.files.set(path, { fullPath: path, size, contentType, url });
  writes.set(url, written);
}
const writes = new Map<string, number>();

beforeEach(() => {
  resetFilesystemForTests();
  cloud = createFakeCloud();
  setCloudBinding(cloud.binding);
  writes.clear();
  shell = installFakeShell({
    appDataDir: DIR,
    handlers: {
      download_file: (_, args) => {
        const size = writes.get(String(args.url));
        if (size === undefined) throw "Failed to GET from '" + String(args.url) + "'";
        shell.files.set(String(args.path), { size });
        return null;
      },
    },
  });
});
afterEach(() => {
  shell.uninstall();
  setCloudBinding(undefined);
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("getFileExtension", () => {
  it.each([
    ["image/svg+xml", "svg"], ["image/jpeg", "jpg"], ["image/png", "png"], ["video/mp4", "mp4"],
    ["application/pdf", ""], ["image/webp", ""], [undefined, ""],
  ])("%s gives %j", (type, ext) => expect(getFileExtension(type)).toBe(ext));
});

describe("getCloudAssets", () => {
  it("plans new, updated and unchanged files, a PDF without extension, and a video's cover on its own", async () => {
    storeFile("Workspaces/w/media/images/a", "image/png", 10);
    storeFile("Workspaces/w/media/images/b", "image/jpeg", 20);
    storeFile("Workspaces/w/media/pdfs/p", "application/pdf", 30);
    storeFile("Workspaces/w/media/videos/v", "video/mp4", 40);
    storeFile("Workspaces/w/media/images/v", "image/jpeg", 5);
    shell.files.set(`${DIR}/media/images/b.jpg`, { size: 19 });
    shell.files.set(`${DIR}/media/pdfs/p`, { size: 30 });
    shell.files.set(`${DIR}/media/videos/v.mp4`, { size: 40 });

    const plan = await getCloudAssets([media("a", "image"), media("b", "image"), media("p", "pdf"), media("v", "video")]);
    expect(plan.map((p) => [p.id, p.filePath, p.status])).toEqual([
      ["a", "media/images/a.png", "new"],
      ["b", "media/images/b.jpg", "updated"],
      ["p", "media/pdfs/p", "unchanged"],
      ["v", "media/videos/v.mp4", "unchanged"],
    ]);
    expect(plan[3]).toMatchObject({ coverFilePath: "media/images/v.jpg", coverStatus: "new", coverTotalBytes: 5 });
  });

  it("skips media whose id could steer a path and media without a folder of their own", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    expect(await getCloudAssets([media("../../etc", "image"), media("ok", "audio")])).toEqual([]);
  });
});

// Ids as editors write them: one path segment of any letters is a usable file name.
const USABLE_IDS: [string, string][] = [
  ["letters and digits", "abc123"],
  ["spaces and accents", "vue du port été"],
  ["a dash, a sign and an emoji", "Plan n°2 — salle 🐙"],
  ["URL characters", "a%20b#c?d&e=f+g"],
  ["dots inside", "v1.2.final"],
  ["leading dot", ".hidden"],
  ["three dots", "..."],
  ["other scripts", "日本語 Ελληνικά عربى"],
  ["quotes and brackets", `it's "x" (1) [2] {3}`],
];

const UNUSABLE_IDS: [string, string][] = [
  ["empty", ""],
  ["the folder itself", "."],
  ["the parent folder", ".."],
  ["a slash", "a/b"],
  ["a climb out", "../../etc"],
  ["a backslash", "a\\b"],
  ["a NUL", "a\u0000b"],
  ["a line break", "a\nb"],
  ["a tab", "a\tb"],
  ["a delete character", "a\u007fb"],
  ["a C1 control", "a\u0085b"],
  ["a lone surrogate, no UTF-8 name", "a\ud800b"],
];

describe("isSafeMediaId", () => {
  it.each(USABLE_IDS)("accepts %s", (_name, id) => expect(isSafeMediaId(id)).toBe(true));
  it.each(UNUSABLE_IDS)("refuses %s", (_name, id) => expect(isSafeMediaId(id)).toBe(false));
});

describe("media with ids of any letters", () => {
  it.each(USABLE_IDS)("%s: synced to its own file, then found by the offline check", async (_name, id) => {
    // A video's cover lies in the images folder under the video's id, so the video has an id of its own.
    const videoId = `${id} film`;
    storeFile(`Workspaces/w/media/images/${id}`, "image/png", 10);
    storeFile(`Workspaces/w/media/videos/${videoId}`, "video/mp4", 40);
    storeFile(`Workspaces/w/media/images/${videoId}`, "image/jpeg", 5);
    const start = docsWith([media(id, "image"), media(videoId, "video")]);
    let docs: TemplateDocs | undefined = start;
    const trace: string[] = [];
    await createMediaSync({
      setStatus: (s) => trace.push(s),
      setAssetProgress: () => undefined,
      setError: (e) => trace.push(`error:${e}`),
      isCurrent: () => true,
      updateTemplateDocs: (update) => (docs = update(docs)),
    }).run(start);
    expect(trace.at(-1)).toBe("done");
    expect(shell.callsOf("download_file").map((a) => a.path)).toEqual(
      expect.arrayContaining([`${DIR}/media/images/${id}.png`, `${DIR}/media/videos/${videoId}.mp4`, `${DIR}/media/images/${videoId}.jpg`]),
    );
    const [image, video] = docs!.media;
    for (const url of [image.url, video.url, video.coverUrl!]) {
      // Each URL names its file exactly, and is a well-formed address.
      expect(new URL(url).href).toBe(url);
      expect(url).not.toMatch(/[\s#?]/);
    }
    expect(await allMediaFilesExist(docs!.media)).toBe(true);
    shell.files.delete(`${DIR}/media/videos/${videoId}.mp4`);
    expect(await allMediaFilesExist(docs!.media)).toBe(false);
  });

  it.each(UNUSABLE_IDS)("%s is left out of the sync with a warning", async (_name, id) => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    storeFile(`Workspaces/w/media/images/${id}`, "image/png", 10);
    expect(await getCloudAssets([media(id, "image")])).toEqual([]);
    expect(warn).toHaveBeenCalledWith(expect.stringContaining("unusable id"));
    expect(shell.callsOf("download_file")).toEqual([]);
  });
});

describe("media sync", () => {
  function context(overrides: Partial<MediaSyncContext> = {}) {
    const trace: string[] = [];
    let docs: TemplateDocs | undefined;
    const ctx: MediaSyncContext = {
      setStatus: (s) => trace.push(`status:${s}`),
      setAssetProgress: (p) => trace.push(`progress:${p}`),
      setError: (e) => trace.push(`error:${e}`),
      isCurrent: () => true,
      updateTemplateDocs: (update) => (docs = update(docs)),
      ...overrides,
    };
    return { ctx, trace, setDocs: (d: TemplateDocs) => (docs = d), docs: () => docs };
  }

  it("downloads what changed into the created folders, then points media at local files", async () => {
    storeFile("Workspaces/w/media/images/a", "image/png", 10);
    storeFile("Workspaces/w/media/videos/v", "video/mp4", 40);
    storeFile("Workspaces/w/media/images/v", "image/jpeg", 5);
    const start = docsWith([media("a", "image"), media("v", "video")]);
    const { ctx, trace, setDocs, docs } = context();
    setDocs(start);
    await createMediaSync(ctx).run(start);

    expect(trace).toContain("status:getting-assets");
    expect(trace.at(-1)).toBe("status:done");
    const mkdirs = shell.callsOf("fs.mkdir").map((a) => a.path);
    expect(mkdirs).toEqual([`${DIR}/media/images`, `${DIR}/media/videos`, `${DIR}/media/pdfs`]);
    const downloads = shell.callsOf("download_file").map((a) => a.path);
    expect(downloads).toEqual(expect.arrayContaining([`${DIR}/media/images/a.png`, `${DIR}/media/videos/v.mp4`, `${DIR}/media/images/v.jpg`]));
    expect(downloads.indexOf(`${DIR}/media/images/v.jpg`)).toBeGreaterThan(downloads.indexOf(`${DIR}/media/videos/v.mp4`));
    const [a, v] = docs()!.media;
    expect(a.url).toBe(fakeFileSrc(`${DIR}/media/images/a.png`));
    expect(a.downloadUrl).toBe("http://store/a");
    expect(v.coverUrl).toBe(fakeFileSrc(`${DIR}/media/images/v.jpg`));
  });

  it("downloads nothing when every file is present with its size, and still finishes", async () => {
    storeFile("Workspaces/w/media/images/a", "image/png", 10);
    shell.files.set(`${DIR}/media/images/a.png`, { size: 10 });
    const { ctx, trace } = context();
    await createMediaSync(ctx).run(docsWith([media("a", "image")]));
    expect(shell.callsOf("download_file")).toEqual([]);
    expect(trace).not.toContain("status:getting-assets");
    expect(trace.at(-1)).toBe("status:done");
  });

  it.each([
    ["a failed download", 10, undefined],
    ["a file of the wrong size", 10, 7],
  ])("%s shows the download error and stays in getting-assets", async (_, size, written) => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    cloud.files.set("Workspaces/w/media/images/a", { fullPath: "x", size, contentType: "image/png", url: "http://store/x" });
    if (written !== undefined) writes.set("http://store/x", written);
    const { ctx, trace } = context();
    await createMediaSync(ctx).run(docsWith([media("a", "image")]));
    expect(trace.at(-1)).toBe("error:Error downloading files");
    expect(trace).not.toContain("status:done");
  });

  it("publishes progress from the main files' events every 50 ms and ignores cover events", async () => {
    vi.useFakeTimers();
    storeFile("Workspaces/w/media/images/a", "image/png", 100);
    let finish!: () => void;
    shell.files.clear();
    const hold = new Promise<void>((ok) => (finish = ok));
    const fake = installFakeShell({
      appDataDir: DIR,
      handlers: {
        download_file: async (_, args) => {
          await hold;
          fake.files.set(String(args.path), { size: 100 });
          return null;
        },
      },
    });
    const { ctx, trace } = context();
    const done = createMediaSync(ctx).run(docsWith([media("a", "image")]));
    await vi.advanceTimersByTimeAsync(10);
    fake.emit("DOWNLOAD_PROGRESS", { path: `${DIR}/media/images/a.png`, total_bytes: 100, transferred_bytes: 40, percentage: 40 });
    fake.emit("DOWNLOAD_PROGRESS", { path: `${DIR}/media/images/other.jpg`, total_bytes: 100, transferred_bytes: 100, percentage: 100 });
    await vi.advanceTimersByTimeAsync(50);
    expect(trace.filter((t) => t.startsWith("progress:")).at(-1)).toBe("progress:0.4");
    finish();
    await vi.advanceTimersByTimeAsync(10);
    await done;
    expect(trace.at(-1)).toBe("status:done");
    fake.uninstall();
  });
});

describe("requests of a start with everything in place", () => {
  it("asks one metadata request a file and no download address; a changed file asks its address", async () => {
    storeFile("Workspaces/w/media/images/a", "image/png", 10);
    storeFile("Workspaces/w/media/videos/v", "video/mp4", 40);
    storeFile("Workspaces/w/media/images/v", "image/jpeg", 5);
    shell.files.set(`${DIR}/media/images/a.png`, { size: 10 });
    shell.files.set(`${DIR}/media/videos/v.mp4`, { size: 40 });
    shell.files.set(`${DIR}/media/images/v.jpg`, { size: 5 });
    const metadata = vi.spyOn(cloud.binding.storage, "metadata");
    const addresses = vi.spyOn(cloud.binding.storage, "downloadUrl");
    const plan = await getCloudAssets([media("a", "image"), media("v", "video")]);
    expect(plan.map((p) => p.status)).toEqual(["unchanged", "unchanged"]);
    expect(metadata).toHaveBeenCalledTimes(3);
    expect(addresses).not.toHaveBeenCalled();
    expect(plan[0].downloadUrl).toBe("http://store/a");

    shell.files.set(`${DIR}/media/images/v.jpg`, { size: 4 });
    shell.files.set(`${DIR}/media/images/a.png`, { size: 9 });
    await getCloudAssets([media("a", "image"), media("v", "video")]);
    expect(addresses.mock.calls.map(([path]) => path).sort()).toEqual(["Workspaces/w/media/images/a", "Workspaces/w/media/images/v"]);
  });
});

describe("media sync faults", () => {
  const contextOf = (trace: string[]): MediaSyncContext => ({
    setStatus: (s) => trace.push(`status:${s}`),
    setAssetProgress: (p) => trace.push(`progress:${p}`),
    setError: (e) => trace.push(`error:${e}`),
    isCurrent: () => true,
    updateTemplateDocs: () => undefined,
  });

  it("shows progress while only a video's cover is repaired", async () => {
    vi.useFakeTimers();
    storeFile("Workspaces/w/media/videos/v", "video/mp4", 400);
    storeFile("Workspaces/w/media/images/v", "image/jpeg", 100);
    let finish!: () => void;
    const hold = new Promise<void>((ok) => (finish = ok));
    const fake = installFakeShell({
      appDataDir: DIR,
      handlers: {
        download_file: async (_, args) => {
          await hold;
          fake.files.set(String(args.path), { size: 100 });
          return null;
        },
      },
    });
    fake.files.set(`${DIR}/media/videos/v.mp4`, { size: 400 });
    const trace: string[] = [];
    const done = createMediaSync(contextOf(trace)).run(docsWith([media("v", "video")]));
    await vi.advanceTimersByTimeAsync(10);
    expect(trace).toContain("status:getting-assets");
    fake.emit("DOWNLOAD_PROGRESS", { path: `${DIR}/media/images/v.jpg`, total_bytes: 100, transferred_bytes: 25, percentage: 25 });
    await vi.advanceTimersByTimeAsync(50);
    expect(trace.filter((t) => t.startsWith("progress:")).at(-1)).toBe("progress:0.25");
    finish();
    await vi.advanceTimersByTimeAsync(10);
    await done;
    expect(fake.callsOf("download_file").map((a) => a.path)).toEqual([`${DIR}/media/images/v.jpg`]);
    expect(trace.at(-1)).toBe("status:done");
    fake.uninstall();
  });

  it("a failure while pointing media at their local files shows the download error", async () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    storeFile("Workspaces/w/media/images/a", "image/png", 10);
    const bridge = getShellBridge()!;
    bridge.convertFileSrc = () => {
      throw new Error("no local-file listener");
    };
    const trace: string[] = [];
    await createMediaSync(contextOf(trace)).run(docsWith([media("a", "image")]));
    expect(trace.at(-1)).toBe("error:Error downloading files");
    expect(trace).not.toContain("status:done");
  });
});

describe("allMediaFilesExist", () => {
  it("asks the shell for each local file; a remote URL counts as missing", async () => {
    const local = (p: string) => `http://127.0.0.1:4444/sEcReT${p}`;
    shell.files.set(`${DIR}/media/images/a.png`, { size: 1 });
    expect(await allMediaFilesExist([{ ...media("a", "image"), url: local(`${DIR}/media/images/a.png`) }])).toBe(true);
    expect(await allMediaFilesExist([{ ...media("b", "image"), url: local(`${DIR}/media/images/b.png`) }])).toBe(false);
    expect(await allMediaFilesExist([media("c", "image")])).toBe(false);
  });
});

describe("rebaseMediaUrls", () => {
  it("moves local-file URLs of an earlier start to this start's and leaves remote ones", async () => {
    const { rebaseMediaUrls } = await import("./mediaCache");
    const old = `http://127.0.0.1:4444/oldSecret${encodeURIComponent(`${DIR}/media/images/a.png`).replace(/%2F/g, "/")}`;
    const [a, b] = rebaseMediaUrls(docsWith([{ ...media("a", "image"), url: old }, media("b", "image")]))!.media;
    expect(a.url).toBe(`http://127.0.0.1:1/fakeSecret${DIR}/media/images/a.png`);
    expect(b.url).toBe("http://store/b");
  });
});
