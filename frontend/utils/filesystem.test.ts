import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fileExists, getAppDataDir, resetFilesystemForTests } from "./filesystem";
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
