import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { launchChromium } from "./harness";
import { buildGalleryTemp, removeScratchFolders, scratchFolder } from "../fixtures/gallery";
import { serveWithRanges, type Served } from "../fixtures/serve";
import { MARKDOWN_SAMPLES } from "../../components/MarkdownEditor/markdownSamples.fixture";

let server: Served;
let browser: Browser;
let page: Page;
const shots = mkdtempSync(join(tmpdir(), "markdown-look-shots-"));

beforeAll(async () => {
  server = await serveWithRanges({ "/": buildGalleryTemp("markdown-look-gallery-") });
  browser = await launchChromium();
  page = await browser.newPage({ viewport: { width: 1300, height: 1000 } });
  await page.goto(`${server.url}/gallery/?section=viewers-markdown-look`);
  const rows = page.locator("[data-testid=look-row]");
  await rows.first().waitFor({ timeout: 30_000 });
  // Every editor has drawn its text (or shows it as plain text) and the fonts are in.
  await page.waitForFunction(() => [...document.querySelectorAll("[data-testid=look-editor]")]
    .every((cell) => cell.querySelector("[data-lexical-editor] > *, .mdxeditor-refused")), undefined, { timeout: 30_000 });
  await page.evaluate(() => document.fonts.ready);
  await page.waitForTimeout(300);
  await page.screenshot({ path: join(shots, "markdown-look.png"), fullPage: true });
  console.log(`screenshots in ${shots}`);
}, 180_000);
afterAll(async () => {
  await browser?.close();
  await server?.close();
  removeScratchFolders();
});

// A heading inside a list item, which the editor draws in the item, shows as plain text in the view.
const KNOWN = new Set(["a heading in a list"]);
const ROUNDING_PIXELS = 32;

/** How many pixels of two pictures differ (-1 when their sizes do), counted in the page. */
async function differingPixels(a: Buffer, b: Buffer): Promise<number> {
  return page.evaluate(async ([a64, b64]) => {
    const load = async (data: string) => createImageBitmap(await (await fetch(`data:image/png;base64,${data}`)).blob());
    const [x, y] = await Promise.all([load(a64), load(b64)]);
    if (x.width !== y.width || x.height !== y.height) return -1;
    const pixels = (image: ImageBitmap) => {
      const canvas = new OffscreenCanvas(image.width, image.height);
      const context = canvas.getContext("2d")!;
      context.drawImage(image, 0, 0);
      return context.getImageData(0, 0, image.width, image.height).data;
    };
    const [p, q] = [pixels(x), pixels(y)];
    let count = 0;
    for (let i = 0; i < p.length; i += 4) if (p[i] !== q[i] || p[i + 1] !== q[i + 1] || p[i + 2] !== q[i + 2]) count++;
    return count;
  }, [a.toString("base64"), b.toString("base64")]);
}

const NAMES = [...MARKDOWN_SAMPLES.map(([name]) => name), "body 24, weight 700, coloured", "centred in its box", "right, at the bottom"];

describe("the light markdown view in Chromium", () => {
  it.each(NAMES.filter((name) => !KNOWN.has(name)))("%s draws pixel for pixel as the read-only editor", async (name) => {
    const row = page.locator(`[data-testid=look-row][data-name="${name}"]`);
    await row.scrollIntoViewIfNeeded();
    const view = await row.locator("[data-testid=look-view]").screenshot();
    const editor = await row.locator("[data-testid=look-editor]").screenshot();
    const differing = view.equals(editor) ? 0 : await differingPixels(view, editor);
    if (differing > 0) {
      const file = name.replace(/\W+/g, "-");
      writeFileSync(join(shots, `${file}-view.png`), view);
      writeFileSync(join(shots, `${file}-editor.png`), editor);
    }
    // A few pixels of a glyph's or marker's edge may be smoothed otherwise; a shifted line, another
    // size, weight or colour changes hundreds.
    expect(differing, `${name}: ${differing < 0 ? "sizes differ" : `${differing} pixels differ`}, see ${shots}`).toBeGreaterThanOrEqual(0);
    expect(differing, `${name}: ${differing} pixels differ, see ${shots}`).toBeLessThanOrEqual(ROUNDING_PIXELS);
  });

  it("sizes body text and headings in design units and draws links as the text around them", async () => {
    const row = page.locator('[data-testid=look-row][data-name="headings of every level"] [data-testid=look-view]');
    const sizes = await row.evaluate((cell) => ["p", "h1", "h2", "h6"].map((tag) => parseFloat(getComputedStyle(cell.querySelector(tag)!).fontSize)));
    // The body is 18 units; headings are 54, 42 ... 12 units at the same scale.
    const scale = sizes[0] / 18;
    expect(scale).toBeGreaterThan(0);
    expect(sizes.map((s) => s / scale)).toEqual([18, 54, 42, 12].map((s) => expect.closeTo(s, 3)));
    const link = page.locator('[data-testid=look-row][data-name="links"] [data-testid=look-view] a').first();
    const style = await link.evaluate((a) => {
      const s = getComputedStyle(a);
      const p = getComputedStyle(a.closest("p")!);
      return { pointer: s.pointerEvents, decoration: s.textDecorationLine, sameColour: s.color === p.color };
    });
    expect(style).toEqual({ pointer: "none", decoration: "none", sameColour: true });
  });
});
