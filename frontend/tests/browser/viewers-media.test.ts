import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { launchChromium } from "./harness";
import { buildGalleryTemp, removeScratchFolders, scratchFolder } from "../fixtures/gallery";
import { makeMediaFixtures } from "../fixtures/media";
import { serveWithRanges, type Served } from "../fixtures/serve";

let server: Served;
let browser: Browser;
let page: Page;
const shots = mkdtempSync(join(tmpdir(), "viewers-shots-"));

beforeAll(async () => {
  const media = makeMediaFixtures(scratchFolder("viewer-media-"));
  server = await serveWithRanges({ "/fixtures/": media.dir, "/": buildGalleryTemp("viewers-gallery-") });
  browser = await launchChromium();
  page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
  // Counts the PDF library's workers the page starts.
  await page.addInitScript(() => {
    const Native = window.Worker;
    const counted = window as unknown as { pdfWorkers: number };
    counted.pdfWorkers = 0;
    window.Worker = class extends Native {
      constructor(url: string | URL, options?: WorkerOptions) {
        super(url, options);
        if (String(url).includes("pdf.worker")) counted.pdfWorkers += 1;
      }
    };
  });
  await page.goto(`${server.url}/gallery/?section=viewers-media`);
  console.log(`screenshots in ${shots}`);
});
afterAll(async () => {
  await page?.screenshot({ path: join(shots, "viewers-end.png") });
  await browser?.close();
  await server?.close();
  removeScratchFolders();
});

describe("PDFViewer in the browser", () => {
  const canvas = () => page.locator("[data-testid=pdf-box] canvas").first();

  it("draws page 1 of a three-page PDF through the shipped worker, at the box width less the scroll bar", async () => {
    await page.getByText("Page 1 of 3", { exact: true }).waitFor({ timeout: 30_000 });
    await canvas().waitFor();
    await expect.poll(async () => (await canvas().boundingBox())?.width, { timeout: 10_000 }).toBeCloseTo(800, 0);
    expect(server.requests.some((r) => /^\/assets\/pdf\.worker\.min-[A-Za-z0-9_-]{8}\.mjs$/.test(r))).toBe(true);
    // The text layer carries the page's words.
    await expect.poll(() => page.locator("[data-testid=pdf-box] .textLayer").innerText(), { timeout: 10_000 }).toContain("Page 1");
    await page.screenshot({ path: join(shots, "pdf-page-1.png") });
  });

  it("steps through the pages with the buttons, disabling them at the ends", async () => {
    const prev = page.getByRole("button", { name: "Previous Page" });
    const next = page.getByRole("button", { name: "Next Page" });
    expect(await prev.isDisabled()).toBe(true);
    expect(await prev.evaluate((b) => getComputedStyle(b).cursor)).toBe("not-allowed");
    await next.click();
    await page.getByText("Page 2 of 3", { exact: true }).waitFor();
    await next.click();
    await page.getByText("Page 3 of 3", { exact: true }).waitFor();
    expect(await next.isDisabled()).toBe(true);
    await expect.poll(() => page.locator("[data-testid=pdf-box] .textLayer").innerText(), { timeout: 10_000 }).toContain("Page 3");
    await prev.click();
    await prev.click();
    await page.getByText("Page 1 of 3", { exact: true }).waitFor();
  });

  it("a tap on a link in the document goes nowhere", async () => {
    const link = page.locator("[data-testid=pdf-box] .annotationLayer a").first();
    await link.waitFor({ state: "attached", timeout: 10_000 });
    const before = page.url();
    const popup = page.context().waitForEvent("page", { timeout: 1500 }).then(() => true, () => false);
    await link.click({ force: true });
    expect(await popup).toBe(false);
    expect(page.url()).toBe(before);
  });

  it("reads every document in one worker: a PDF drawn again starts none", async () => {
    for (let drawing = 0; drawing < 2; drawing++) {
      await page.getByTestId("draw-pdf-again").click();
      await page.getByText("Page 1 of 3", { exact: true }).waitFor({ timeout: 30_000 });
      await expect.poll(() => page.locator("[data-testid=pdf-box] .textLayer").innerText(), { timeout: 10_000 }).toContain("Page 1");
    }
    expect(await page.evaluate(() => (window as unknown as { pdfWorkers: number }).pdfWorkers)).toBe(1);
  });
});

describe("VideoPlayer in the browser", () => {
  const box = () => page.locator("[data-testid=video-box]");

  it("shows the cover with its play mark, and a tap brings the player, paused", async () => {
    const img = box().locator(".react-player__preview img");
    await img.waitFor();
    expect(await img.getAttribute("src")).toBe("/fixtures/cover.png");
    expect(await box().locator(".react-player__play-icon").count()).toBe(1);
    await page.screenshot({ path: join(shots, "video-cover.png") });
    await box().locator(".react-player__preview").click();
    const video = box().locator("video");
    await video.waitFor();
    expect(await video.evaluate((v: HTMLVideoElement) => v.paused)).toBe(true);
  });

  it("plays the generated clip, reading it in byte ranges", async () => {
    const video = box().locator("video");
    const playable = await video.evaluate((v: HTMLVideoElement) => v.canPlayType('video/mp4; codecs="avc1.42E01E"'));
    expect(playable, "this Chromium cannot decode H.264").not.toBe("");
    await video.evaluate((v: HTMLVideoElement) => { v.muted = true; return v.play(); });
    await expect.poll(() => video.evaluate((v: HTMLVideoElement) => v.currentTime), { timeout: 15_000 }).toBeGreaterThan(0.3);
    await page.screenshot({ path: join(shots, "video-playing.png") });
    expect(server.ranges.some((r) => r.path === "/fixtures/clip.mp4")).toBe(true);
  });
});

describe("MarkdownEditor in the browser", () => {
  it("a line clamp of 4 shows four lines of a long text, cut with an ellipsis", async () => {
    const area = page.locator("[data-testid=clamped] .mdxeditor-contenteditable");
    await area.waitFor();
    const m = await area.evaluate((el) => {
      const p = el.querySelector("p")!;
      const cs = getComputedStyle(el);
      return {
        height: el.getBoundingClientRect().height,
        line: parseFloat(getComputedStyle(p).lineHeight),
        clamp: cs.getPropertyValue("-webkit-line-clamp"),
        overflow: cs.overflow,
        cut: el.scrollHeight > el.clientHeight,
      };
    });
    expect(m.clamp).toBe("4");
    expect(m.cut).toBe(true);
    expect(m.height).toBeCloseTo(4 * m.line, -1);
  });
});
