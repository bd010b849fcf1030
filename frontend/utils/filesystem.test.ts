import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fileExists, fileMeta, getAppDataDir, resetFilesystemForTests, saveFile, statAhead, writeFile } from "./filesystem";
import { installFakeShell, type FakeShell } from "./shell/fake";
import { op } from "./shell/operations";

let shell: FakeShell;
let failures = 0;

beforeEach(() => {
  resetFilesystemForTests();
  vi.spyOn(console, "log").mockImplementation(() => undefined);
  shell = installFakeShell({
    handlers: {
      [op("path", "resolve_directory")]: () => {
        if (failures > 0) {
          failures--;
          throw "path service not ready";
        }
        return "/data";
      },
    },
  });
});
afterEach(() => {
  shell.uninstall();
  vi.restoreAllMocks();
});

describe("the application-data directory", () => {
  it("is asked once and then kept", async () => {
    expect(await getAppDataDir()).toBe("/data");
    expect(await getAppDataDir()).toBe("/data");
    expect(shell.callsOf(op("path", "resolve_directory"))).toHaveLength(1);
  });

  it("is asked again after a failed answer, so file operations work once it answers", async () => {
    failures = 1;
    await expect(fileExists("media/images/a.png")).rejects.toBe("path service not ready");
    shell.files.set("/data/media/images/a.png", "x");
    expect(await fileExists("media/images/a.png")).toBe(true);
    expect(shell.callsOf(op("path", "resolve_directory"))).toHaveLength(2);
  });

  it("callers waiting on one failed look-up all see its failure, and the next caller asks again", async () => {
    failures = 1;
    const waiting = [getAppDataDir(), getAppDataDir()];
    for (const w of waiting) await expect(w).rejects.toBe("path service not ready");
    expect(await getAppDataDir()).toBe("/data");
  });
});

describe("file facts asked ahead", () => {
  const stats = () => shell.callsOf(op("fs", "stat")).length;
  afterEach(() => vi.useRealTimers());

  it("the first reader of a file gets the early answer, once; the next one asks again", async () => {
    shell.files.set("/data/media/images/a.png", { size: 10 });
    statAhead(["/data/media/images/a.png", "/data/media/images/a.png"], 1000);
    expect(stats()).toBe(1);
    shell.files.set("/data/media/images/a.png", { size: 11 });
    expect((await fileMeta("media/images/a.png")).size).toBe(10);
    expect(stats()).toBe(1);
    expect((await fileMeta("media/images/a.png")).size).toBe(11);
    expect(stats()).toBe(2);
  });

  it.each<[string, (relative: string) => Promise<unknown>]>([
    ["downloaded", (relative) => saveFile("http://127.0.0.1:9/a", relative)],
    ["written", (relative) => writeFile(relative, "twelve bytes")],
  ])("a file %s after the early question is asked anew", async (_name, write) => {
    shell.files.set("/data/media/images/a.png", { size: 10 });
    statAhead(["/data/media/images/a.png"], 1000);
    await write("media/images/a.png");
    const written = shell.files.get("/data/media/images/a.png");
    expect((await fileMeta("media/images/a.png")).size).toBe(typeof written === "string" ? 12 : written?.size);
    expect(stats()).toBe(2);
  });

  it("a failed early question is asked again by its reader, and a late reader asks afresh", async () => {
    vi.useFakeTimers();
    statAhead(["/data/media/images/a.png", "/data/media/images/b.png"], 1000);
    shell.files.set("/data/media/images/a.png", { size: 10 });
    shell.files.set("/data/media/images/b.png", { size: 20 });
    expect((await fileMeta("media/images/a.png")).size).toBe(10);
    await vi.advanceTimersByTimeAsync(1001);
    shell.files.set("/data/media/images/b.png", { size: 21 });
    expect((await fileMeta("media/images/b.png")).size).toBe(21);
    expect(stats()).toBe(4);
  });
});
