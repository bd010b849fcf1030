// The kit's primitives in a real browser: colours and sizes of the button matrix in both forced
// modes, hover colours, the tooltip, truncation with its tooltip, and the icon sizes.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { resolve } from "node:path";
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { execFileSync } from "node:child_process";
import type { Browser, Page } from "playwright-core";
import { launchChromium, serveFolder } from "./harness";

const frontend = resolve(__dirname, "../..");
const shots = resolve(frontend, "screenshots");
let server: Awaited<ReturnType<typeof serveFolder>>;
let browser: Browser;
// A build of our own, so that other suites rebuilding the shared gallery folder cannot pull
// files away under this one.
const outDir = mkdtempSync(resolve(tmpdir(), "kit-gallery-"));

beforeAll(async () => {
  execFileSync("npx", ["vite", "build", "--config", "vite.gallery.config.ts", "--outDir", outDir, "--emptyOutDir", "--logLevel", "error"], {
    cwd: frontend,
    stdio: "inherit",
    env: { ...process.env, NODE_ENV: "production" },
  });
  server = await serveFolder(outDir);
  browser = await launchChromium();
  mkdirSync(shots, { recursive: true });
});
afterAll(async () => {
  await browser?.close();
  await server?.close();
  rmSync(outDir, { recursive: true, force: true });
});

async function open(section: string, mode: "dark" | "light" = "dark"): Promise<Page> {
  const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
  await page.goto(`${server.url}/gallery/?section=${section}&mode=${mode}`);
  await page.waitForSelector(`section[data-section="${section}"]`);
  return page;
}

/** Waits until a computed style settles on the expected value (buttons ease colours over 0.2 s). */
async function styleOf(page: Page, testId: string, prop: string, expected: string) {
  try {
    await page.waitForFunction(
      ([id, p, want]) => getComputedStyle(document.querySelector(`[data-testid="${id}"]`)!).getPropertyValue(p) === want,
      [testId, prop, expected] as const,
      { timeout: 5000 },
    );
  } catch {
    // fall through to show the value found
  }
  return page.evaluate(
    ([id, p]) => getComputedStyle(document.querySelector(`[data-testid="${id}"]`)!).getPropertyValue(p),
    [testId, prop] as const,
  );
}

const WHITE = "rgb(255, 255, 255)";
const BLACK = "rgb(23, 23, 23)";
const NONE = "rgba(0, 0, 0, 0)";

// [button, background, text colour, border colour]
const restingDark: [string, string, string, string][] = [
  ["btn-solid-none", "rgba(255, 255, 255, 0.14)", WHITE, NONE],
  ["btn-solid-primary", "rgb(37, 79, 229)", WHITE, NONE],
  ["btn-solid-danger", "rgb(231, 49, 83)", WHITE, NONE],
  ["btn-outline-none", "rgba(255, 255, 255, 0.05)", WHITE, "rgba(255, 255, 255, 0.2)"],
  ["btn-outline-secondary", NONE, "rgb(0, 187, 165)", "rgb(0, 187, 165)"],
  ["btn-ghost-none", NONE, WHITE, NONE],
  ["btn-ghost-primary", NONE, "rgb(37, 79, 229)", NONE],
  ["btn-link-danger", NONE, "rgb(231, 49, 83)", NONE],
];
const restingLight: [string, string, string, string][] = [
  ["btn-solid-none", WHITE, BLACK, NONE],
  ["btn-solid-secondary", "rgb(0, 187, 165)", WHITE, NONE],
  ["btn-outline-none", WHITE, BLACK, "rgba(23, 23, 23, 0.2)"],
  ["btn-outline-primary", NONE, "rgb(37, 79, 229)", "rgb(37, 79, 229)"],
  ["btn-ghost-none", NONE, BLACK, NONE],
  ["btn-link-none", NONE, BLACK, NONE],
];

// [button, hover background]
const hoverDark: [string, string][] = [
  ["btn-solid-none", "rgba(255, 255, 255, 0.24)"],
  ["btn-solid-primary", "rgb(32, 44, 147)"],
  ["btn-outline-none", "rgba(255, 255, 255, 0.2)"],
  ["btn-ghost-primary", "rgba(60, 75, 211, 0.03)"],
  ["btn-ghost-secondary", "rgb(77, 255, 234)"],
  ["btn-outline-danger", "rgb(252, 184, 198)"],
  ["btn-link-primary", NONE],
  ["btn-done", "rgba(255, 255, 255, 0.24)"],
];
const hoverLight: [string, string][] = [
  ["btn-solid-none", "rgba(255, 255, 255, 0.533)"],
  ["btn-ghost-none", "rgba(23, 23, 23, 0.2)"],
  ["btn-solid-danger", "rgb(161, 17, 45)"],
];

describe.each([
  ["dark", restingDark, hoverDark],
  ["light", restingLight, hoverLight],
] as const)("buttons in forced %s mode", (mode, resting, hover) => {
  let page: Page;
  beforeAll(async () => {
    page = await open("kit-buttons", mode);
  });
  afterAll(() => page?.close());

  it.each(resting)("%s rests with background %s, text %s, border %s", async (id, bg, color, border) => {
    expect(await styleOf(page, id, "background-color", bg)).toBe(bg);
    expect(await styleOf(page, id, "color", color)).toBe(color);
    expect(await styleOf(page, id, "border-top-color", border)).toBe(border);
  });

  it.each(hover)("%s hovers with background %s", async (id, bg) => {
    await page.hover(`[data-testid="${id}"]`);
    expect(await styleOf(page, id, "background-color", bg)).toBe(bg);
    await page.mouse.move(0, 0);
  });

  it("takes a screenshot", async () => {
    await page.screenshot({ path: resolve(shots, `kit-buttons-${mode}.png`), fullPage: true });
  });
});

describe("buttons on the dark page", () => {
  let page: Page;
  beforeAll(async () => {
    page = await open("kit-buttons");
  });
  afterAll(() => page?.close());

  it.each([
    ["btn-size-xs", "24px", "12px", "8px"],
    ["btn-size-sm", "32px", "12px", "12px"],
    ["btn-size-md", "40px", "14px", "16px"],
    ["btn-size-lg", "48px", "16px", "24px"],
    ["btn-size-xl", "56px", "18px", "24px"],
    ["icon-button", "40px", "14px", "8px"],
  ])("%s is %s high with %s text and %s padding", async (id, h, font, px) => {
    expect(await styleOf(page, id, "height", h)).toBe(h);
    expect(await styleOf(page, id, "min-width", h)).toBe(h);
    expect(await styleOf(page, id, "font-size", font)).toBe(font);
    expect(await styleOf(page, id, "padding-left", px)).toBe(px);
    expect(await styleOf(page, id, "border-radius", "14px")).toBe("14px");
  });

  it("keeps the given background of the Done button and its black text", async () => {
    expect(await styleOf(page, "btn-done", "background-color", WHITE)).toBe(WHITE);
    expect(await styleOf(page, "btn-done", "color", BLACK)).toBe(BLACK);
  });

  it.each([
    ["btn-expanded", "rgba(255, 255, 255, 0.14)", WHITE],
    ["btn-expanded-primary", "rgb(37, 79, 229)", WHITE],
  ])("keeps the resting background of an open menu trigger (%s)", async (id, bg, color) => {
    expect(await styleOf(page, id, "background-color", bg)).toBe(bg);
    expect(await styleOf(page, id, "color", color)).toBe(color);
  });

  it("underlines a link button's label on hover", async () => {
    await page.hover('[data-testid="btn-link-none"]');
    await page.waitForFunction(() =>
      getComputedStyle(document.querySelector('[data-testid="btn-link-none"] .kit-button-label')!).textDecorationLine === "underline");
    await page.mouse.move(0, 0);
  });

  it("pushes a right icon to the far end with space-between", async () => {
    const gap = await page.evaluate(() => {
      const b = document.querySelector('[data-testid="btn-justify"]')!.getBoundingClientRect();
      const icon = document.querySelector('[data-testid="btn-justify"] > :last-child')!.getBoundingClientRect();
      return b.right - icon.right;
    });
    expect(gap).toBeLessThanOrEqual(17);
  });

  it("shows a light tooltip after its delay", async () => {
    await page.hover('[data-testid="tooltip-trigger"]');
    const tip = page.locator('[data-scope="tooltip"][data-part="content"]');
    await tip.waitFor({ state: "visible" });
    const style = await tip.evaluate((el) => {
      const s = getComputedStyle(el);
      return [s.backgroundColor, s.color, s.borderTopLeftRadius, s.paddingTop, s.paddingLeft, s.borderTopColor];
    });
    expect(style).toEqual([WHITE, BLACK, "14px", "8px", "12px", "rgba(0, 0, 0, 0.1)"]);
    expect(await tip.textContent()).toContain("Tooltip text");
    const arrow = await page.locator('[data-scope="tooltip"][data-part="arrow-tip"]').evaluate((el) => {
      const s = getComputedStyle(el);
      return [s.backgroundColor, s.borderTopColor, s.borderTopWidth];
    });
    expect(arrow).toEqual([WHITE, "rgb(223, 223, 223)", "1px"]);
    // Mounted in the body, outside the page's dark container.
    expect(await tip.evaluate((el) => !!el.closest("section"))).toBe(false);
    await page.mouse.move(0, 0);
    await tip.waitFor({ state: "hidden" });
  });

  it("shows the whole of a clamped text only once it is cut", async () => {
    const text = page.locator('[data-testid="clamp-text"]');
    const tip = page.locator('[data-scope="tooltip"][data-part="content"]', { hasText: "A text that fits" });
    await text.hover();
    await page.waitForTimeout(700);
    expect(await tip.count()).toBe(0);
    await page.mouse.move(0, 0);
    await page.evaluate(() => ((document.querySelector('[data-testid="clamp-box"]') as HTMLElement).style.width = "80px"));
    // The text becomes a tooltip's trigger once it has seen its box shrink (a resize observer,
    // which a busy page runs late); a pointer that came before would open nothing.
    await expect.poll(() => text.getAttribute("data-part")).toBe("trigger");
    await text.hover();
    await tip.waitFor({ state: "visible" });
    expect(await tip.textContent()).toContain("A text that fits until its parent shrinks");
    await page.mouse.move(0, 0);
  });

  it("shows the whole of a text that its face, arriving late, cuts", async () => {
    const text = page.locator('[data-testid="clamp-text"]');
    const tip = page.locator('[data-scope="tooltip"][data-part="content"]', { hasText: "A text that fits" });
    await page.evaluate(() => ((document.querySelector('[data-testid="clamp-box"]') as HTMLElement).style.width = ""));
    // Drawn in a family whose face is not in yet: the text fits in the fallback.
    await page.addStyleTag({ content: `[data-testid="clamp-text"] { font-family: "Late Face", sans-serif; }` });
    const cut = () => text.evaluate((el) => el.scrollWidth > el.clientWidth || el.scrollHeight > el.clientHeight);
    await expect.poll(cut).toBe(false);
    // Not cut, so no tooltip's trigger.
    await expect.poll(() => text.getAttribute("data-part")).toBe(null);
    // The face arrives, far wider: the same text in the same box is now cut.
    await page.route("**/late-face.ttf", (route) => route.fulfill({ path: "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf", contentType: "font/ttf" }));
    await page.addStyleTag({ content: `@font-face { font-family: "Late Face"; src: url(/late-face.ttf); }` });
    await page.evaluate(() => document.fonts.ready);
    await expect.poll(cut).toBe(true);
    await expect.poll(() => text.getAttribute("data-part")).toBe("trigger");
    await text.hover();
    await tip.waitFor({ state: "visible" });
    await page.mouse.move(0, 0);
  });

  it("draws an icon-font ligature at 24px from the local font", async () => {
    await page.evaluate(() => document.fonts.ready);
    await page.waitForFunction(() => document.fonts.check('24px "Material Symbols Outlined"', "add"));
    const box = await page.locator('[data-testid="icon-default"]').boundingBox();
    expect(Math.round(box!.width)).toBe(24);
    expect(await styleOf(page, "icon-default", "font-size", "24px")).toBe("24px");
  });
});

describe("the design system's globals", () => {
  it("gives a border without a colour the border colour of its nearest colour mode, at any depth", async () => {
    const page = await open("kit-buttons");
    const found = await page.evaluate(() => {
      const box = (parent: HTMLElement, className = "") => parent.appendChild(Object.assign(document.createElement("div"), { className }));
      const bordered = (mode: string) => {
        const inner = box(box(box(document.body, `chakra-theme ${mode}`)));
        inner.style.borderWidth = "1px";
        return getComputedStyle(inner);
      };
      const dark = bordered("dark");
      const light = bordered("light");
      return { dark: dark.borderTopColor, light: light.borderTopColor, ring: light.getPropertyValue("--ring-color") };
    });
    expect(found).toEqual({ dark: "rgba(255, 255, 255, 0.16)", light: "rgba(23, 23, 23, 0.1)", ring: "rgba(66, 153, 225, 0.6)" });
    await page.close();
  });
});

describe("icons", () => {
  it("are split into one module per illustration key, agriculture kept in the shared module", () => {
    const keys: string[] = JSON.parse(readFileSync(resolve(frontend, "components/KitIcon/kitIconKeys.json"), "utf8"));
    const pascal = (k: string) => k.replace(/(^|-)([A-Za-z0-9_])/g, (_, _h, c: string) => c.toUpperCase());
    const drawings = readdirSync(resolve(outDir, "assets"))
      .filter((f) => /^[A-Z]\w*Icon-[\w-]{8}\.js$/.test(f))
      .map((f) => f.replace(/-[\w-]{8}\.js$/, ""))
      .sort();
    expect(drawings).toEqual(keys.filter((k) => k !== "agriculture").map((k) => `${pascal(k)}Icon`).sort());
  });

  it("sizes interface and illustration icons and loads each drawing once", async () => {
    const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
    const fetched: string[] = [];
    page.on("request", (r) => {
      const m = /\/assets\/(\w+Icon)-[\w-]{8}\.js$/.exec(r.url());
      if (m) fetched.push(m[1]!);
    });
    const errors: string[] = [];
    page.on("console", (m) => m.type() === "error" && errors.push(m.text()));
    await page.goto(`${server.url}/gallery/?section=kit-icons`);
    await page.waitForSelector('[data-testid="kit-unknown"] .material-symbols-outlined');
    const size = (id: string) =>
      page.evaluate((i) => {
        const r = document.querySelector(`[data-testid="${i}"]`)!.getBoundingClientRect();
        return [Math.round(r.width), Math.round(r.height)];
      }, id);
    expect(await size("x-default")).toEqual([24, 24]);
    expect(await size("x-lg")).toEqual([32, 32]);
    expect(await size("x-40")).toEqual([40, 40]);
    expect(await size("kit-default")).toEqual([48, 48]);
    expect(await size("kit-wide")).toEqual([80, 20]);
    expect(await page.evaluate(() => getComputedStyle(document.querySelector('[data-testid="kit-black"]')!).color)).toBe("rgb(0, 0, 0)");
    const mark = await page.locator('[data-testid="kit-unknown"] .material-symbols-outlined').boundingBox();
    expect(Math.round(mark!.height)).toBeLessThanOrEqual(26);
    expect(errors.filter((e) => e.includes("Error loading KitIcon component"))).toHaveLength(1);
    expect(fetched.filter((n) => n === "StackIcon")).toHaveLength(1);
    await page.screenshot({ path: resolve(shots, "kit-icons.png"), fullPage: true });
    await page.close();
  });

  it("draws all illustration keys (contact sheet)", async () => {
    const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
    await page.goto(`${server.url}/gallery/?section=kit-illustrations`);
    await page.waitForFunction(() => {
      const svgs = [...document.querySelectorAll("[data-key] svg")];
      return svgs.length === 94 && svgs.every((s) => s.getAttribute("color") !== "transparent");
    });
    await page.screenshot({ path: resolve(shots, "kit-illustrations.png"), fullPage: true });
    await page.close();
  });
});
