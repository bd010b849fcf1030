import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { launchChromium } from "./harness";
import { buildGalleryTemp, removeScratchFolders, scratchFolder } from "../fixtures/gallery";
import { serveWithRanges, type Served } from "../fixtures/serve";
import { HOSTILE_MARKDOWN } from "../../components/MarkdownEditor/hostileMarkdown.fixture";

let server: Served;
let browser: Browser;
let page: Page;
const shots = mkdtempSync(join(tmpdir(), "markdown-hostile-shots-"));

beforeAll(async () => {
  server = await serveWithRanges({ "/": buildGalleryTemp("markdown-hostile-gallery-") });
  browser = await launchChromium();
  page = await browser.newPage({ viewport: { width: 1300, height: 1400 } });
  await page.goto(`${server.url}/gallery/?section=viewers-markdown-hostile`);
  await page.locator("[data-testid=hostile-row]").first().waitFor({ timeout: 30_000 });
  console.log(`screenshots in ${shots}`);
});
afterAll(async () => {
  await page?.screenshot({ path: join(shots, "markdown-hostile.png"), fullPage: true });
  await browser?.close();
  await server?.close();
  removeScratchFolders();
});

describe("markdown views with hostile stored texts in Chromium", () => {
  it.each(HOSTILE_MARKDOWN)("%s shows its words, runs nothing and makes no markup", async (name, _stored, visible) => {
    const row = page.locator(`[data-testid=hostile-row][data-name="${name}"]`);
    for (const cell of ["hostile-view", "hostile-editor"]) {
      const box = row.locator(`[data-testid=${cell}]`);
      await expect.poll(() => box.innerText(), { timeout: 15_000 }).toContain(visible);
      // Tap, hover and point at everything the text drew.
      const text = box.locator(".mdxeditor-contenteditable").first();
      await text.hover();
      await text.click({ force: true });
      for (const el of await text.locator("*").all()) await el.dispatchEvent("click").catch(() => {});
      const foreign = await text.evaluate((root) => {
        const found: string[] = [];
        for (const el of root.querySelectorAll("*")) {
          if (/^(IFRAME|DETAILS|SUMMARY|SCRIPT|STYLE|IMG|SVG|OBJECT|EMBED|VIDEO|AUDIO|FORM|INPUT)$/i.test(el.tagName)) found.push(el.tagName);
          for (const { name, value } of el.attributes) {
            if (/^on/i.test(name) || name === "src" || name === "open") found.push(`${el.tagName}[${name}]`);
            if (name === "style" && /position|inset|z-index|background/i.test(value)) found.push(`${el.tagName}[style=${value}]`);
            if (name === "href" && /^\s*(javascript|data|vbscript):/i.test(value)) found.push(`${el.tagName}[href=${value}]`);
          }
        }
        return found;
      });
      expect(foreign, cell).toEqual([]);
    }
    expect(await page.evaluate(() => (window as unknown as { __hostile?: number }).__hostile)).toBeUndefined();
    expect(await page.locator("iframe").count()).toBe(0);
    // Nothing laid itself over the page: the point in the middle belongs to the gallery.
    const topmost = await page.evaluate(() => {
      const el = document.elementFromPoint(innerWidth / 2, innerHeight / 2);
      return getComputedStyle(el!).position;
    });
    expect(topmost).not.toBe("fixed");
  });

  it("no request left the page for an address the texts name", () => {
    expect(server.requests.filter((r) => /x\.png|example\.invalid|\/x$/.test(r))).toEqual([]);
  });
});
