import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell, type FakeShell } from "@/utils/shell/fake";
import { resetFilesystemForTests } from "@/utils/filesystem";
import { fontStyleId, getFontExtension, getOrDownloadFont, isSafeFontName, loadFont } from "./fonts";

describe("font names and files", () => {
  it.each([
    ["https://fonts.example/s/lora/v1/abc.woff2", "woff2"],
    ["https://fonts.example/s/lora/v1/abc.TTF?x=1", "TTF"],
    ["https://fonts.example/s/lora/v1/abc.WoFf2", "WoFf2"],
    ["https://fonts.example/s/lora/v1/abc.otf#frag", "otf"],
    ["https://fonts.example/s/lora.v1/file", "ttf"],
    ["https://fonts.example/file.exe", "ttf"],
    ["relative/path/font.woff", "woff"],
  ])("%s is stored as .%s", (url, ext) => expect(getFontExtension(url)).toBe(ext));

  it.each([
    ["Lora", true], ["Open Sans", true], ["../evil", false], ["a/b", false], ["a\\b", false], ["a\u0001", false], ["", false],
  ])("%j is a usable name: %s", (name, ok) => expect(isSafeFontName(name)).toBe(ok));
});

describe("loadFont", () => {
  afterEach(() => document.head.querySelectorAll("style[id^=font-]").forEach((e) => e.remove()));

  it("adds one style element per family with a rule per variant", () => {
    const font = { family: "Open Sans", files: { regular: "a.ttf", "700italic": "b.ttf" }, type: "google" };
    loadFont(font);
    loadFont(font);
    const styles = document.querySelectorAll(`#${fontStyleId("Open Sans")}`);
    expect(styles).toHaveLength(1);
    expect(styles[0].textContent).toContain("font-weight: 700; font-style: italic");
    expect(styles[0].textContent).toContain("font-weight: regular; font-style: normal");
  });

  it("keeps a hostile family name inside its string", () => {
    loadFont({ family: 'X"; } body { display: none } @font-face { font-family: "Y', files: { "400": "a.ttf" }, type: "google" });
    const sheet = (document.head.querySelector("style[id^=font-]") as HTMLStyleElement).sheet!;
    expect(sheet.cssRules).toHaveLength(1);
    expect(sheet.cssRules[0].cssText.startsWith("@font-face")).toBe(true);
  });
});

describe("getOrDownloadFont", () => {
  let shell: FakeShell;
  const listing = { items: [{ family: "Lora Regular", version: "v2", files: { "400": "https://fonts.example/lora-400.woff2", italic: "https://fonts.example/lora-i.ttf" } }] };
  beforeEach(() => {
    resetFilesystemForTests();
    vi.stubEnv("VITE_FONTS_API_URL", "http://127.0.0.1:9/");
    vi.stubGlobal("fetch", vi.fn(async () => new Response(JSON.stringify(listing))));
    shell = installFakeShell({ appDataDir: "/d" });
  });
  afterEach(() => {
    shell.uninstall();
    vi.unstubAllEnvs();
    vi.unstubAllGlobals();
    document.head.querySelectorAll("style[id^=font-]").forEach((e) => e.remove());
  });

  it("downloads each variant once per version, writes font.json last, under the theme's family name", async () => {
    await getOrDownloadFont("Lora", true);
    expect(shell.callsOf("download_file").map((a) => a.path)).toEqual(["/d/fonts/Lora/400.woff2", "/d/fonts/Lora/italic.ttf"]);
    const order = shell.calls.map((c) => c.name);
    expect(order.lastIndexOf("fs.write_text_file")).toBeGreaterThan(order.lastIndexOf("download_file"));
    const stored = shell.files.get("/d/fonts/Lora/font.json") as string;
    expect(stored).toContain('\n  "family": "Lora"');
    expect(document.getElementById("font-Lora")).not.toBeNull();

    await getOrDownloadFont("Lora", true);
    expect(shell.callsOf("download_file")).toHaveLength(2);
  });

  it.each<[string, () => void]>([
    ["the service cannot be reached", () => vi.stubGlobal("fetch", vi.fn(async () => Promise.reject(new TypeError("Load failed"))))],
    ["the service answers an error", () => vi.stubGlobal("fetch", vi.fn(async () => new Response("{}", { status: 503 })))],
    ["no service is set", () => vi.stubEnv("VITE_FONTS_API_URL", "")],
    ["a variant's download fails", () => {
      const newer = { items: [{ ...listing.items[0], version: "v3" }] };
      vi.stubGlobal("fetch", vi.fn(async () => new Response(JSON.stringify(newer))));
      shell.uninstall();
      const files = shell.files;
      shell = installFakeShell({ appDataDir: "/d", handlers: { download_file: () => { throw "Failed to GET"; } } });
      for (const [k, v] of files) shell.files.set(k, v);
    }],
  ])("online, when %s, loads the stored copy", async (_name, breakService) => {
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    await getOrDownloadFont("Lora", true);
    document.head.querySelectorAll("style[id^=font-]").forEach((e) => e.remove());
    breakService();
    await getOrDownloadFont("Lora", true);
    const style = document.getElementById("font-Lora");
    expect(style).not.toBeNull();
    expect(style!.textContent).toContain("fonts/Lora/400.woff2");
  });

  it("draws the stored copy while the fonts service has not answered, and a new version replaces it", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    await getOrDownloadFont("Lora", true);
    document.head.querySelectorAll("style[id^=font-]").forEach((e) => e.remove());
    let answer!: (r: Response) => void;
    vi.stubGlobal("fetch", vi.fn(() => new Promise<Response>((ok) => (answer = ok))));
    const attempt = getOrDownloadFont("Lora", true);
    await vi.waitFor(() => expect(document.getElementById("font-Lora")).not.toBeNull());
    const newer = { items: [{ family: "Lora", version: "v3", files: { "700": "https://fonts.example/lora-700.otf" } }] };
    answer(new Response(JSON.stringify(newer)));
    await attempt;
    const styles = document.querySelectorAll("#font-Lora");
    expect(styles).toHaveLength(1);
    expect(styles[0].textContent).toContain("fonts/Lora/700.otf");
  });

  it("keeps the letter case of a file's extension on disk and in its local URL", async () => {
    const upper = { items: [{ family: "Lora", version: "v1", files: { "400": "https://fonts.example/LORA.TTF" } }] };
    vi.stubGlobal("fetch", vi.fn(async () => new Response(JSON.stringify(upper))));
    await getOrDownloadFont("Lora", true);
    expect(shell.callsOf("download_file").map((a) => a.path)).toEqual(["/d/fonts/Lora/400.TTF"]);
    expect(document.getElementById("font-Lora")!.textContent).toContain("fonts/Lora/400.TTF");
  });

  it("loads from disk offline without asking the service", async () => {
    await getOrDownloadFont("Lora", true);
    document.head.querySelectorAll("style[id^=font-]").forEach((e) => e.remove());
    (fetch as unknown as ReturnType<typeof vi.fn>).mockClear();
    await getOrDownloadFont("Lora", false);
    expect(fetch).not.toHaveBeenCalled();
    expect(document.getElementById("font-Lora")).not.toBeNull();
  });
});

describe("useLoadFont", () => {
  afterEach(() => vi.unstubAllGlobals());

  it.each([["Inter"], [""], [undefined]])("family %j asks the fonts service nothing", async (family) => {
    const { renderHook } = await import("@testing-library/react");
    const { useLoadFont } = await import("./fonts");
    vi.stubGlobal("fetch", vi.fn());
    renderHook(() => useLoadFont(family, true));
    await new Promise((ok) => setTimeout(ok, 0));
    expect(fetch).not.toHaveBeenCalled();
  });
});

describe("useDefaultFont", () => {
  class FakeFace {
    static made: FakeFace[] = [];
    loads = 0;
    loaded: Promise<FakeFace>;
    private settle!: (error?: Error) => void;
    constructor(readonly family: string, readonly source: string, readonly descriptors: FontFaceDescriptors) {
      this.loaded = new Promise((resolve, reject) => (this.settle = (error) => (error ? reject(error) : resolve(this))));
      FakeFace.made.push(this);
    }
    load() {
      this.loads += 1;
      return this.loaded;
    }
    fail() {
      this.settle(new Error("Load failed"));
    }
  }
  let inSet: Set<FakeFace>;

  beforeEach(() => {
    FakeFace.made = [];
    inSet = new Set();
    vi.stubGlobal("FontFace", FakeFace);
    Object.defineProperty(document, "fonts", {
      configurable: true,
      value: { add: (face: FakeFace) => inSet.add(face), delete: (face: FakeFace) => inSet.delete(face) },
    });
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    vi.resetModules();
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
    delete (document as { fonts?: unknown }).fonts;
  });

  const mountTwice = async () => {
    const { renderHook } = await import("@testing-library/react");
    const { useDefaultFont } = await import("./fonts");
    renderHook(() => useDefaultFont()).unmount();
    renderHook(() => useDefaultFont()).unmount();
  };

  it("registers both faces once a page, loading only the upright one ahead", async () => {
    await mountTwice();
    expect(FakeFace.made.map((face) => [face.descriptors.style, face.loads, inSet.has(face)])).toEqual([
      ["normal", 1, true],
      ["italic", 0, true],
    ]);
  });

  it("drops both faces when one fails to load, and registers both again at the next mount", async () => {
    const { renderHook } = await import("@testing-library/react");
    const { useDefaultFont } = await import("./fonts");
    renderHook(() => useDefaultFont()).unmount();
    FakeFace.made[1].fail();
    await Promise.resolve();
    await Promise.resolve();
    expect(inSet.size).toBe(0);
    renderHook(() => useDefaultFont()).unmount();
    expect(FakeFace.made).toHaveLength(4);
    expect(FakeFace.made[2].loads).toBe(1);
  });
});
