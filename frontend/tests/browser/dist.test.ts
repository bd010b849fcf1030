// Checks of the built pages and files: page heads in order, hashed names, fixed "/common/" files,
// one lazily loaded module per illustration key, no source maps, and the page rules in Chromium.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import type { Browser } from "playwright-core";
import { launchChromium, serveFolder } from "./harness";

const frontend = resolve(__dirname, "../..");
const keys: string[] = JSON.parse(readFileSync(join(frontend, "components/KitIcon/kitIconKeys.json"), "utf8"));
const pascal = (k: string) => k.replace(/(^|-)([A-Za-z0-9_])/g, (_, _h, c: string) => c.toUpperCase());
// Our own build folder, so a concurrent `npm run build` elsewhere cannot disturb this one.
const out = mkdtempSync(join(tmpdir(), "kit-dist-"));
let assets: string[] = [];

beforeAll(() => {
  // The product's build: the test runner's NODE_ENV must not leak into it.
  execFileSync("npx", ["vite", "build", "--outDir", out, "--emptyOutDir", "--logLevel", "error"], {
    cwd: frontend,
    stdio: "inherit",
    env: { ...process.env, NODE_ENV: "production" },
  });
  assets = readdirSync(join(out, "assets"));
});
afterAll(() => rmSync(out, { recursive: true, force: true }));

/** The head's elements as short descriptions, e.g. `script:module:/assets/main-HASH.js`. */
function headOf(file: string) {
  const html = readFileSync(join(out, file), "utf8");
  const head = /<head>([\s\S]*)<\/head>/.exec(html)![1]!;
  const tags = [...head.matchAll(/<(meta|link|script|title|style)\b([^>]*)>/g)].map(([, tag, attrs]) => {
    const a = (name: string) => new RegExp(`\\b${name}="([^"]*)"`).exec(attrs!)?.[1];
    const hashed = (p?: string) => p?.replace(/-[A-Za-z0-9_-]{8}\./, "-HASH.");
    const cors = /\bcrossorigin\b/.test(attrs!) ? ":cors" : "";
    if (tag === "meta") return `meta:${a("charset") ?? a("http-equiv") ?? a("name")}`;
    if (tag === "title") return `title:${/<title>([^<]*)/.exec(head)![1]}`;
    if (tag === "script") return `script:${a("type")}${cors}:${hashed(a("src"))}`;
    if (tag === "style") return `style:${attrs!.trim()}`;
    return `link:${a("rel")}${cors}:${hashed(a("href"))}`;
  });
  // The bundler may keep its runtime helpers in a module of their own; it is preloaded beside
  // the shared module and is no page content.
  return { html, tags: tags.filter((t) => !t.includes("rolldown-runtime")) };
}

describe("pages", () => {
  it("the kiosk page's head holds its elements in order", () => {
    const { html, tags } = headOf("index.html");
    expect(html).toMatch(/^<!doctype html>\s*<html lang="en">/i);
    expect(tags).toEqual([
      "meta:UTF-8",
      "link:icon:/common/tessarine.svg",
      "meta:viewport",
      "title:Tessarine Veltrano",
      "link:stylesheet:/common/material-symbols/outlined.css",
      "script:module:cors:/assets/main-HASH.js",
      "link:modulepreload:cors:/assets/index-HASH.js",
      "link:stylesheet:cors:/assets/index-HASH.css",
      "link:stylesheet:cors:/assets/main-HASH.css",
      'style:data-system-globals=""',
    ]);
    expect(html).toMatch(/<body>\s*<div id="root"><\/div>\s*<\/body>/);
  });

  it("the tool header page has rounded lower corners, no title and no kiosk sheet", () => {
    const { html, tags } = headOf("tool-header/index.html");
    expect(html).toMatch(/<html style="border-radius: 0 0 16px 16px">/);
    expect(html).not.toMatch(/<html[^>]*lang=/);
    expect(tags).toEqual([
      "meta:utf-8",
      "meta:X-UA-Compatible",
      "meta:viewport",
      "link:stylesheet:/common/material-symbols/outlined.css",
      "script:module:cors:/assets/toolHeader-HASH.js",
      "link:modulepreload:cors:/assets/index-HASH.js",
      "link:stylesheet:cors:/assets/index-HASH.css",
      'style:data-system-globals=""',
    ]);
  });
});

describe("assets", () => {
  it("names every built file after its source with an 8-character hash", () => {
    const odd = assets.filter((f) => !/^[\w.-]+-[A-Za-z0-9_-]{8}\.(js|mjs|css|png|svg|woff2?|ttf)$/.test(f));
    expect(odd).toEqual([]);
  });

  it("ships no source maps", () => {
    expect(assets.filter((f) => f.endsWith(".map"))).toEqual([]);
    const mapped = assets.filter((f) => /\.m?js$/.test(f) && /\/\/# sourceMappingURL=/.test(readFileSync(join(out, "assets", f), "utf8")));
    expect(mapped).toEqual([]);
  });

  it("builds one module per illustration key except the eager agriculture drawing", () => {
    const scripts = assets.filter((f) => /^(index|main|toolHeader)-[\w-]{8}\.js$/.test(f)).map((f) => readFileSync(join(out, "assets", f), "utf8"));
    if (!scripts.some((code) => code.includes("Error loading KitIcon component"))) {
      // No screen draws an illustration yet, so the bundler leaves them all out; the gallery
      // build (kit-gallery.test.ts) checks the same split while that is so.
      expect(assets.filter((f) => /^[A-Z]\w*Icon-[\w-]{8}\.js$/.test(f))).toEqual([]);
      return;
    }
    const drawings = assets.filter((f) => /^[A-Z]\w*Icon-[\w-]{8}\.js$/.test(f)).map((f) => f.replace(/-[\w-]{8}\.js$/, "")).sort();
    const expected = keys.filter((k) => k !== "agriculture").map((k) => `${pascal(k)}Icon`).sort();
    expect(drawings).toEqual(expected);
  });

  // The scripts a page loads before it runs: its entry module, its preloads, and what they import
  // statically (`from"./x.js"` and bare `import"./x.js"`), transitively.
  const startScripts = (page: string): string[] => {
    const html = readFileSync(join(out, page), "utf8");
    const queue = [...html.matchAll(/(?:src|href)="\/assets\/([^"]+\.js)"/g)].map((m) => m[1]!);
    const seen = new Set<string>();
    while (queue.length) {
      const file = queue.shift()!;
      if (seen.has(file)) continue;
      seen.add(file);
      const code = readFileSync(join(out, "assets", file), "latin1");
      for (const m of code.matchAll(/(?:from|import)\s*"\.\/([\w.~-]+\.js)"/g)) queue.push(m[1]!);
    }
    return [...seen];
  };
  const isStreamingEngine = (file: string) => readFileSync(join(out, "assets", file), "latin1").includes("hlsManifestLoading");

  it.each([["index.html"], ["tool-header/index.html"]])(
    "%s starts without the video players' streaming engine, which is built to load with the first video",
    (page) => {
      const start = startScripts(page);
      expect(start.some((f) => f.startsWith("index-"))).toBe(true);
      expect(start.filter(isStreamingEngine)).toEqual([]);
      const engine = assets.filter((f) => f.endsWith(".js") && isStreamingEngine(f));
      expect(engine).toHaveLength(1);
      // Some module asks for it on demand.
      const asking = assets.filter((f) => f.endsWith(".js") && readFileSync(join(out, "assets", f), "latin1").includes(`assets/${engine[0]}`));
      expect(asking.length).toBeGreaterThan(0);
    },
  );

  it("the tool header page starts without the kiosk's file helpers, which ask the shell for the data directory as they load", () => {
    // The tool window's page may not read that directory: the ask there is refused and logged as an error.
    const asks = (file: string) => readFileSync(join(out, "assets", file), "latin1").includes("No application-data directory");
    expect(startScripts("tool-header/index.html").filter(asks)).toEqual([]);
    expect(startScripts("index.html").filter(asks).length).toBeGreaterThan(0);
  });

  it("keeps the library sheets, markdown styles and page rules in the shared sheet, the PDF and keyboard sheets in the kiosk's", () => {
    const css = (base: string) => readFileSync(join(out, "assets", assets.find((f) => f.startsWith(`${base}-`) && f.endsWith(".css"))!), "utf8");
    const shared = css("index");
    const kiosk = css("main");
    expect({
      markdown: shared.includes(".mdxeditor-contenteditable li"),
      pageRules: shared.includes("overscroll-behavior:none"),
      rulesLast: shared.indexOf("::-webkit-scrollbar-corner") > shared.lastIndexOf(".mdxeditor-contenteditable"),
      textLayer: kiosk.includes(".textLayer"),
      annotationLayer: kiosk.includes(".annotationLayer"),
      keyboard: kiosk.includes(".hg-theme-default"),
      // The library's own sheet (its module classes such as "_editorRoot_…"); the kiosk's scaled
      // markdown rules may name the editor's content class.
      kioskHasMarkdown: kiosk.includes("_editorRoot_"),
    }).toEqual({ markdown: true, pageRules: true, rulesLast: true, textLayer: true, annotationLayer: true, keyboard: true, kioskHasMarkdown: false });
  });
});

describe("/common/ files", () => {
  it.each([
    ["fonts/Inter-VariableFont.ttf"],
    ["fonts/Inter-Italic-VariableFont.ttf"],
  ])("%s is a TrueType font of the Inter family", (file) => {
    const data = readFileSync(join(out, "common", file));
    expect(data.readUInt32BE(0)).toBe(0x00010000);
    expect(data.length).toBeGreaterThan(300_000);
    expect(data.includes(Buffer.from("Inter", "latin1")) || data.includes(Buffer.from("I\0n\0t\0e\0r", "latin1"))).toBe(true);
  });

  it.each([
    ["tessarine.svg", 67, 52],
    ["tessarine-icon-dark.svg", 67, 52],
    ["tessarine-icon-light.svg", 67, 52],
    ["tessarine-logo-dark.svg", 301, 53],
    ["tessarine-logo-light.svg", 301, 53],
    ["by-tessarine-light.svg", 123, 18],
    ["login/login-base.svg", 469, 396],
    ["login/login-1.svg", 304, 187],
    ["login/login-2.svg", 303, 389],
  ])("%s is an SVG of %s × %s", (file, w, h) => {
    const svg = readFileSync(join(out, "common", file), "utf8");
    expect(svg).toMatch(new RegExp(`^<svg [^>]*width="${w}" height="${h}"`));
    // An attribute given twice makes the whole picture unreadable to the browser.
    for (const tag of svg.match(/<[a-zA-Z][^>]*>/g) ?? []) {
      const names = [...tag.matchAll(/\s([a-zA-Z:-]+)=/g)].map((m) => m[1]);
      expect(names, tag).toEqual([...new Set(names)]);
    }
  });

  it("carries the icon font and its sheet", () => {
    const css = readFileSync(join(out, "common/material-symbols/outlined.css"), "utf8");
    expect(css).toContain(".material-symbols-outlined");
    expect(css).toContain("material-symbols-outlined.woff2");
    // Cut down to the ligatures the pages draw.
    expect(statSync(join(out, "common/material-symbols/material-symbols-outlined.woff2")).size).toBeLessThan(50_000);
  });
});

describe("pictures the scripts import", () => {
  const png = (file: string) => {
    const d = readFileSync(join(frontend, "assets", file));
    return { w: d.readUInt32BE(16), h: d.readUInt32BE(20), colourType: d[25] };
  };
  it.each([
    ["default_veltrano-background.png", 2388, 1668],
    ["default_tile.png", 308, 128],
  ])("%s is a PNG with alpha of %s × %s", (file, w, h) => {
    expect(png(file)).toEqual({ w, h, colourType: 6 });
  });

  it("the About box logo is 566 × 137", () => {
    expect(readFileSync(join(frontend, "src/assets/veltrano-logo.svg"), "utf8")).toMatch(/^<svg [^>]*width="566" height="137"/);
  });
});

describe("the built pages in Chromium", () => {
  let browser: Browser;
  let server: Awaited<ReturnType<typeof serveFolder>>;
  beforeAll(async () => {
    server = await serveFolder(out);
    browser = await launchChromium();
  });
  afterAll(async () => {
    await browser?.close();
    await server?.close();
  });

  it("applies the page rules and the markdown list style, using only the local origin", async () => {
    const page = await browser.newPage();
    const outside: string[] = [];
    page.on("request", (r) => {
      if (!r.url().startsWith(server.url) && !r.url().startsWith("data:")) outside.push(r.url());
    });
    await page.route((url) => !url.href.startsWith(server.url), (route) => route.abort());
    await page.goto(`${server.url}/index.html`);
    const facts = await page.evaluate(() => {
      const md = document.createElement("div");
      md.className = "mdxeditor-contenteditable";
      md.innerHTML = "<ol><li>one</li></ol><p>text</p><a href='#'>link</a>";
      document.body.append(md);
      const body = getComputedStyle(document.body);
      return {
        title: document.title,
        overscroll: body.overscrollBehaviorY,
        bodyMargin: body.marginTop,
        listStyle: getComputedStyle(md.querySelector("ol")!).listStyleType,
        paragraph: getComputedStyle(md.querySelector("p")!).fontSize,
        link: getComputedStyle(md.querySelector("a")!).color,
      };
    });
    expect(facts).toEqual({
      title: "Tessarine Veltrano",
      overscroll: "none",
      bodyMargin: "0px",
      listStyle: "disc",
      paragraph: "14px",
      link: "rgb(0, 0, 255)",
    });
    expect(outside).toEqual([]);
    const scrollbar = await page.evaluate(() => {
      const el = document.documentElement;
      const bar = getComputedStyle(el, "::-webkit-scrollbar");
      const thumb = getComputedStyle(el, "::-webkit-scrollbar-thumb");
      const button = getComputedStyle(el, "::-webkit-scrollbar-button");
      return [bar.width, bar.height, thumb.height, thumb.backgroundColor, thumb.borderTopLeftRadius, button.display];
    });
    expect(scrollbar).toEqual(["14px", "18px", "6px", "rgba(255, 255, 255, 0.5)", "7px", "none"]);
    await page.close();
  });

  // The kiosk page of this build has no cloud settings and draws nothing; the tool header draws.
  it.each([["index.html", false], ["tool-header/", true]])("%s takes the design system's global styles from its HTML (and draws without inserting them: %s)", async (path, draws) => {
    const page = await browser.newPage();
    const errors: string[] = [];
    page.on("pageerror", (e) => errors.push(String(e)));
    await page.route((url) => !url.href.startsWith(server.url), (route) => route.abort());
    await page.goto(`${server.url}/${path}`);
    // Its own style elements are in once it has drawn.
    if (draws) await page.waitForFunction(() => document.querySelector("style[data-emotion]") !== null);
    const facts = await page.evaluate(() => {
      const probe = document.createElement("button");
      document.body.append(probe);
      const style = getComputedStyle(probe);
      return {
        inserted: document.querySelectorAll('style[data-emotion$="-global"]').length,
        sheets: [...document.styleSheets].filter((s) => (s.ownerNode as Element).hasAttribute("data-system-globals")).length,
        // The layer order comes first, so the page's own unlayered rules and the library's recipe
        // layer keep their standing.
        firstRule: (document.querySelector("style[data-system-globals]") as HTMLStyleElement).sheet!.cssRules[0]!.cssText,
        reset: [style.boxSizing, style.paddingTop, style.borderTopStyle],
        token: getComputedStyle(document.documentElement).getPropertyValue("--chakra-colors-primary-500").trim().toLowerCase(),
      };
    });
    expect(facts).toEqual({
      inserted: 0,
      sheets: 1,
      firstRule: "@layer reset, base, tokens, recipes;",
      reset: ["border-box", "0px", "solid"],
      token: "#254fe5",
    });
    if (draws) expect(errors).toEqual([]);
    await page.close();
  });

  it("draws every ligature the pages use as one icon from the cut-down font, and an unused name as text", async () => {
    const page = await browser.newPage();
    await page.goto(`${server.url}/tool-header/`);
    const used: string[] = (await import("../../scripts/icon-font.mjs")).usedIconGlyphs(frontend);
    expect(used).toEqual(expect.arrayContaining(["add", "cached", "check", "close", "drag_indicator", "priority_high"]));
    const widths = await page.evaluate(async (names) => {
      const spans = names.map((name) => {
        const span = document.createElement("span");
        span.className = "material-symbols-outlined";
        span.style.fontSize = "40px";
        span.style.position = "absolute";
        span.textContent = name;
        document.body.append(span);
        return span;
      });
      await document.fonts.load('40px "Material Symbols Outlined"', names.join(""));
      await document.fonts.ready;
      return spans.map((span) => span.getBoundingClientRect().width);
    }, [...used, "home"]);
    // An icon is one square glyph; a name the font was not cut for stays a row of letters.
    for (const width of widths.slice(0, -1)) expect(width).toBeCloseTo(40, 0);
    expect(widths.at(-1)).toBeGreaterThan(60);
    await page.close();
  });

  it("rounds the tool header page's lower corners and leaves out the kiosk sheet", async () => {
    const page = await browser.newPage();
    const sheets: string[] = [];
    page.on("request", (r) => r.resourceType() === "stylesheet" && sheets.push(new URL(r.url()).pathname));
    await page.goto(`${server.url}/tool-header/`);
    const radii = await page.evaluate(() => {
      const s = getComputedStyle(document.documentElement);
      return [s.borderTopLeftRadius, s.borderBottomLeftRadius, s.borderBottomRightRadius];
    });
    expect(radii).toEqual(["0px", "16px", "16px"]);
    expect(sheets.some((p) => /^\/assets\/main-/.test(p))).toBe(false);
    expect(sheets.some((p) => /^\/assets\/index-[\w-]{8}\.css$/.test(p))).toBe(true);
    await page.close();
  });
});
