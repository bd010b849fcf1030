import { afterEach, describe, expect, it } from "vitest";
import { createWebview, createWindow, fs, getAllWindows, injectJs, hasShellBridge, path, setShellBridge } from ".";
import { installFakeShell, type FakeShell } from "./fake";

let shell: FakeShell | undefined;
afterEach(() => shell?.uninstall());

describe("shell client", () => {
  it("reports not desktop in a plain browser and rejects shell-only calls", async () => {
    setShellBridge(undefined);
    expect(hasShellBridge()).toBe(false);
    await expect(path.appDataDir()).rejects.toThrow("Not running in the desktop shell");
  });

  it("reads a fake installed after module load", async () => {
    shell = installFakeShell({ appDataDir: "/data" });
    expect(hasShellBridge()).toBe(true);
    expect(await path.appDataDir()).toBe("/data");
  });

  it("resolves window and web-view creation on the shell's created notice for that label", async () => {
    shell = installFakeShell();
    await createWindow("k1", { visible: false, width: 10, height: 20 });
    await createWebview("k1", "toolContent-k1", { url: "https://x", x: 0, y: 0, width: 10, height: 20 });
    expect((await getAllWindows()).map((w) => w.label)).toEqual(["main", "k1"]);
    expect(shell.webviews.get("toolContent-k1")?.windowLabel).toBe("k1");
  });

  it("passes host command arguments under the names the host reads", async () => {
    shell = installFakeShell();
    await injectJs("toolContent-a", "1+1");
    await fs.writeTextFile("/data/font.json", "{}");
    expect(shell.callsOf("inject_js")).toEqual([{ label: "toolContent-a", string: "1+1" }]);
    expect(await fs.readTextFile("/data/font.json")).toBe("{}");
  });
});

describe("the host's injected object", () => {
  afterEach(() => {
    delete (globalThis as Record<string, unknown>).__VELTRANO__;
    setShellBridge(undefined);
  });

  it("is adapted: listen hands back a function that ends the subscription by id", async () => {
    setShellBridge(undefined);
    const unlistened: [string, number][] = [];
    (globalThis as Record<string, unknown>).__VELTRANO__ = {
      windowLabel: "main", webviewLabel: "main",
      invoke: async (name: string) => name,
      listen: async () => 7,
      unlisten: async (event: string, id: number) => void unlistened.push([event, id]),
      convertFileSrc: (p: string) => p,
    };
    expect(hasShellBridge()).toBe(true);
    const { listen } = await import(".");
    const stop = await listen("DOWNLOAD_PROGRESS", () => undefined);
    stop();
    expect(unlistened).toEqual([["DOWNLOAD_PROGRESS", 7]]);
    expect(await path.appDataDir()).toBe("path.resolve_directory");
  });
});
