// The attract screen, the customer logo, the footer and the layout shortcut in Chromium at the two
// window shapes a kiosk stands in: where each part lands, the cover then the video, the feedback
// popover and the shortcut overlay. Screenshots are kept to be looked at.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { copyFileSync, mkdtempSync } from "node:fs";
import { execFileSync } from "node:child_process";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { animationsEnded, launchChromium } from "./harness";
import { buildGalleryTemp, removeScratchFolders, scratchFolder } from "../fixtures/gallery";
import { makeMediaFixtures } from "../fixtures/media";
import { serveWithRanges, type Served } from "../fixtures/serve";

let server: Served;
let browser: Browser;
const shots = process.env.ATTRACT_SCREENSHOTS ?? mkdtempSync(join(tmpdir(), "attract-shots-"));

// A cached file's name may hold a space, parentheses and a quote; the screen must still show it.
const coverName = "harbor cover (1)'s.png";

beforeAll(async () => {
  const media = makeMediaFixtures(scratchFolder("attract-media-"));
  copyFileSync(media.cover, join(media.dir, coverName));
  execFileSync("ffmpeg", ["-y", "-loglevel", "error", "-f", "lavfi", "-i", "color=c=white:size=200x200:duration=1", "-frames:v", "1", join(media.dir, "qr.png")]);
  execFileSync("ffmpeg", ["-y", "-loglevel", "error", "-f", "lavfi", "-i", "color=c=0x2BB5A0:size=240x60:duration=1", "-frames:v", "1", join(media.dir, "logo.png")]);
  server = await serveWithRanges({ "/fixtures/": media.dir, "/": buildGalleryTemp("attract-gallery-") });
  browser = await launchChromium();
  console.log(`screenshots in ${shots}`);
}, 600_000);
afterAll(async () => {
  await browser?.close();
  await server?.close();
  removeScratchFolders();
});

const scaleOf = (w: number, h: number) => (w / h > 1366 / 1024 ? h : w / (1366 / 1024)) / 1000;
const sizes = [
  { name: "landscape", width: 1920, height: 1080 },
  { name: "portrait", width: 1080, height: 1920 },
];

async function open(width: number, height: number, query: Record<string, string> = {}): Promise<Page> {
  const page = await browser.newPage({ viewport: { width, height } });
  // When the attract screen and its video first stand in the page, by the page's own clock.
  await page.addInitScript(() => {
    const seen: Record<string, number> = {};
    (window as unknown as { seen: Record<string, number> }).seen = seen;
    new MutationObserver(() => {
      for (const id of ["screensaver", "screensaver-video"]) {
        if (!(id in seen) && document.querySelector(`[data-testid="${id}"]`)) seen[id] = performance.now();
      }
    }).observe(document, { childList: true, subtree: true });
  });
  const fixtures = `${server.url}/fixtures/`;
  const params = new URLSearchParams({
    section: "attract-screen",
    cover: fixtures + coverName,
    video: fixtures + "clip.mp4",
    qr: fixtures + "qr.png",
    logo: fixtures + "logo.png",
    ...query,
  });
  await page.goto(`${server.url}/gallery/?${params}`);
  await page.getByTestId("screensaver").waitFor({ timeout: 30_000 });
  // The first measurement of the window sets the scale.
  await page.waitForFunction(() => Number.parseFloat(getComputedStyle(document.querySelector("[data-testid=screensaver] p")!).fontSize) > 20);
  return page;
}
const box = async (page: Page, selector: string) => (await page.locator(selector).first().boundingBox())!;
const fontSize = (locator: ReturnType<Page["locator"]>) => locator.evaluate((e) => Number.parseFloat(getComputedStyle(e).fontSize));

describe.each(sizes)("attract screen, $name $width x $height", ({ name, width, height }) => {
  const scale = scaleOf(width, height);

  it("with a facility: greeting and names low on the left, no help line, no logo; the cover, then the video", async () => {
    const page = await open(width, height);
    const header = page.getByText("Welcome, Ortega family");
    const names = page.getByText("Ana Ortega, Ben Ortega");
    const headerBox = (await header.boundingBox())!;
    const namesBox = (await names.boundingBox())!;
    expect(headerBox.x).toBeCloseTo(80 * scale, 0);
    expect(await fontSize(header)).toBeCloseTo(50 * scale, 2);
    expect(await fontSize(names)).toBeCloseTo(30 * scale, 2);
    // The block stands 80 units above the bottom edge.
    const block = await header.evaluate((e) => e.parentElement!.getBoundingClientRect().bottom);
    expect(height - block).toBeCloseTo(80 * scale, 0);
    expect(namesBox.y).toBeGreaterThan(headerBox.y + headerBox.height);
    expect(await page.getByTestId("animated-hand").count()).toBe(0);
    expect(await page.getByTestId("customer-logo").count()).toBe(0);
    expect(await page.getByTestId("footer-left").count()).toBe(0);

    // The cover, quoted whole, loads.
    const background = await page.getByTestId("screensaver").evaluate((e) => getComputedStyle(e).backgroundImage);
    expect(background).toContain("harbor%20cover%20(1)'s.png");
    const loaded = await page.evaluate((src) => new Promise<boolean>((ok) => {
      const img = new Image();
      img.onload = () => ok(true);
      img.onerror = () => ok(false);
      img.src = src;
    }), background.replace(/^url\("(.*)"\)$/, "$1"));
    expect(loaded).toBe(true);
    await page.screenshot({ path: join(shots, `facility-${name}-cover.png`) });

    // The video covers the screen 5 s later (timed in the page: the checks above may take that
    // long on a busy machine), as wide or as high as the window allows, centred.
    await page.getByTestId("screensaver-video").waitFor({ timeout: 10_000 });
    const seen = await page.evaluate(() => (window as unknown as { seen: Record<string, number> }).seen);
    expect(seen["screensaver-video"] - seen.screensaver).toBeGreaterThanOrEqual(4990);
    const video = page.locator("[data-testid=screensaver-video] video");
    await expect.poll(() => video.evaluate((v: HTMLVideoElement) => v.currentTime > 0 && !v.paused && v.muted && v.loop), { timeout: 15_000 }).toBe(true);
    const videoBox = await box(page, "[data-testid=screensaver-video] video");
    const wide = width / height > 16 / 9;
    const expected = wide ? { w: height * (16 / 9), h: height } : { w: width, h: width / (16 / 9) };
    expect(videoBox.width).toBeCloseTo(expected.w, 0);
    expect(videoBox.height).toBeCloseTo(expected.h, 0);
    expect(videoBox.y + videoBox.height / 2).toBeCloseTo(height / 2, 0);
    // The greeting stays above the video.
    await expect.poll(() => header.isVisible()).toBe(true);
    await page.screenshot({ path: join(shots, `facility-${name}-video.png`) });
    await page.close();
  });

  it("without a facility: title, subtitle, divider, help line with the hand, and the logo", async () => {
    const page = await open(width, height, { facility: "0" });
    const header = page.getByTestId("screensaver").getByText("Harbor Science Center", { exact: true });
    expect(await fontSize(header)).toBeCloseTo(70 * scale, 2);
    await page.getByText("Explore the harbor with us").waitFor();
    const help = page.getByText("Touch the screen to begin your journey.");
    const helpBox = (await help.boundingBox())!;
    const hand = await box(page, "[data-testid=animated-hand] [data-part=hand]");
    // The hand stands just right of the help text.
    expect(hand.x).toBeGreaterThan(helpBox.x + helpBox.width);
    expect(hand.x).toBeLessThan(helpBox.x + helpBox.width + 80 * scale);
    const block = await help.evaluate((e) => e.parentElement!.parentElement!.getBoundingClientRect());
    expect(height - block.bottom).toBeCloseTo(300 * scale, 0);
    expect(block.width).toBeLessThanOrEqual(width * 0.45 + 1);
    const logo = await box(page, "[data-testid=customer-logo]");
    expect(logo.x).toBeCloseTo(40 * scale, 0);
    expect(logo.y).toBeCloseTo(40 * scale, 0);
    const pictures = page.locator("[data-testid=customer-logo] img");
    expect(await pictures.count()).toBe(2);
    expect((await pictures.nth(0).boundingBox())!.height).toBeCloseTo(40 * scale, 0);
    expect((await pictures.nth(1).boundingBox())!.height).toBeCloseTo(25 * scale, 0);
    await page.waitForTimeout(1000); // the hand mid-tap
    await page.screenshot({ path: join(shots, `no-facility-${name}-cover.png`) });
    await page.getByTestId("screensaver-video").waitFor({ timeout: 10_000 });
    await page.waitForTimeout(1500);
    await page.screenshot({ path: join(shots, `no-facility-${name}-video.png`) });
    await page.close();
  });

  it("a tap starts a session; the footer, the feedback popover and the shortcut work", async () => {
    const page = await open(width, height);
    await page.mouse.click(width / 2, height / 2);
    await page.getByTestId("question").waitFor();
    const left = await box(page, "[data-testid=footer-left]");
    const right = await box(page, "[data-testid=footer-right]");
    expect(height - (left.y + left.height)).toBeCloseTo(40 * scale, 0);
    expect(left.x).toBeCloseTo(40 * scale, 0);
    expect(width - (right.x + right.width)).toBeCloseTo(40 * scale, 0);
    expect((await box(page, "[data-testid=customer-logo]")).y).toBeCloseTo(40 * scale, 0);

    await page.getByRole("button", { name: "Feedback" }).click();
    const content = page.getByTestId("feedback-content");
    await content.waitFor();
    // Measured once the popover has grown in: it opens with a scale animation.
    await animationsEnded(page);
    await page.screenshot({ path: join(shots, `footer-${name}-feedback.png`) });
    const code = await box(page, "[data-testid=feedback-content] img");
    expect(code.width).toBeCloseTo(200 * scale, 0);
    const popover = await box(page, "[data-testid=feedback-content]");
    // Above its button, inside the window.
    expect(popover.y + popover.height).toBeLessThanOrEqual(left.y + 1);
    expect(popover.x).toBeGreaterThanOrEqual(0);
    const feedback = page.getByRole("button", { name: "Feedback" });
    // A tap outside closes it, without the visitor moving on.
    await page.mouse.click(width / 2, 100 * scale);
    await expect.poll(() => feedback.getAttribute("aria-expanded")).toBe("false");
    await expect.poll(() => page.getByTestId("question").textContent()).toBe("Question 1");
    // Next closes it too.
    await feedback.click();
    await expect.poll(() => feedback.getAttribute("aria-expanded")).toBe("true");
    await page.getByRole("button", { name: "Next" }).click();
    await expect.poll(() => page.getByRole("button", { name: "Feedback" }).getAttribute("aria-expanded")).toBe("false");

    await page.getByRole("button", { name: "Shortcut" }).click();
    await page.getByTestId("shortcut-overlay").waitFor();
    await page.getByText("Every day from 9 to 17.").waitFor();
    // The footer stays above the overlay and closes it.
    await animationsEnded(page);
    await page.screenshot({ path: join(shots, `footer-${name}-shortcut.png`) });
    await page.getByRole("button", { name: "Done" }).click();
    await expect.poll(() => page.getByTestId("shortcut-overlay").count()).toBe(0);

    await page.getByRole("button", { name: "End Session" }).click();
    await page.getByTestId("screensaver").waitFor();
    await expect.poll(() => page.getByTestId("status").textContent()).toBe("screensaver");
    await page.close();
  });
});

it("a video without dimensions fills the window", async () => {
  const page = await open(1920, 1080, { ratio: "0" });
  await page.getByTestId("screensaver-video").waitFor({ timeout: 10_000 });
  const video = await box(page, "[data-testid=screensaver-video] video");
  expect([video.width, video.height]).toEqual([1920, 1080]);
  expect(await page.locator("[data-testid=screensaver-video] video").evaluate((v) => getComputedStyle(v).objectFit)).toBe("cover");
  await page.close();
});
