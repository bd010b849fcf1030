import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { resolve } from "node:path";
import type { Browser, Page } from "playwright-core";
import { animationsEnded, openGallery, type GallerySession } from "./harness";

let gallery: GallerySession;
let browser: Browser;


beforeAll(async () => {
  gallery = await openGallery(resolve(__dirname, "../.."));
  browser = gallery.browser;
});
afterAll(async () => {
  await gallery?.close();
});

async function openSection(options: { touch?: boolean; height?: number } = {}): Promise<Page> {
  const context = await browser.newContext({
    viewport: { width: 1000, height: options.height ?? 800 },
    hasTouch: !!options.touch,
    isMobile: false,
  });
  const page = await context.newPage();
  await page.goto(`${gallery.url}/gallery/?section=overlays-dialogs`);
  await page.waitForFunction(() => (window as unknown as { __galleryReady?: boolean }).__galleryReady);
  await page.getByTestId("tappable-row").waitFor();
  return page;
}

const rowTaps = (page: Page) => page.getByTestId("row-taps").textContent();
const dialogBody = (page: Page) => page.getByTestId("row-dialog-body");

describe("dialog opened from a tappable row", () => {
  it.each([
    ["mouse", false],
    ["touch", true],
  ])("a %s tap on the backdrop closes the dialog without tapping the row again", async (_name, touch) => {
    const page = await openSection({ touch });
    const row = page.getByTestId("tappable-row");
    if (touch) await row.tap();
    else await row.click();
    await dialogBody(page).waitFor({ state: "visible" });
    expect(await rowTaps(page)).toBe("1");

    // A point well outside the dialog box: the backdrop, under the positioner.
    if (touch) await page.touchscreen.tap(20, 780);
    else await page.mouse.click(20, 780);
    await dialogBody(page).waitFor({ state: "hidden" });
    expect(await rowTaps(page)).toBe("1");
    await page.context().close();
  });

  it("a tap inside the dialog neither closes it nor reaches the row", async () => {
    const page = await openSection();
    await page.getByTestId("tappable-row").click();
    await dialogBody(page).click();
    await page.waitForTimeout(300);
    expect(await dialogBody(page).isVisible()).toBe(true);
    expect(await rowTaps(page)).toBe("1");
    await page.getByRole("button", { name: "Done" }).click();
    await dialogBody(page).waitFor({ state: "hidden" });
    expect(await rowTaps(page)).toBe("1");
    await page.context().close();
  });

  it("its backdrop covers the window's first screen", async () => {
    const page = await openSection();
    await page.getByTestId("tappable-row").click();
    await dialogBody(page).waitFor({ state: "visible" });
    const box = await page.locator("[data-scope=dialog][data-part=backdrop]").boundingBox();
    expect(box).toMatchObject({ x: 0, y: 0, width: 1000, height: 800 });
    await page.context().close();
  });

  it("once closed, its boxes take no taps while its closing animation is held", async () => {
    // A busy web view can drop the end of a closing animation (a dialog closed during its opening
    // animation, say): the backdrop then stayed over the whole screen, invisible, taking every tap.
    const page = await openSection();
    await page.addStyleTag({ content: `[data-scope=dialog][data-state=closed] { animation-play-state: paused !important; }` });
    const row = page.getByTestId("tappable-row");
    await row.click();
    await dialogBody(page).waitFor({ state: "visible" });
    await page.getByRole("button", { name: "Done" }).click();
    const backdrop = page.locator("[data-scope=dialog][data-part=backdrop]");
    await expect.poll(() => backdrop.getAttribute("data-state")).toBe("closed");
    expect(await backdrop.evaluate((el) => (el as HTMLElement).hidden), "the closing is held").toBe(false);
    const rowBox = (await row.boundingBox())!;
    const hits = await page.evaluate(([x, y]) => [document.elementFromPoint(x, y), document.elementFromPoint(20, 780)]
      .map((target) => (target?.closest("[data-scope=dialog]") ? "the closed dialog" : "the page below")), [rowBox.x + 10, rowBox.y + 10]);
    expect(hits).toEqual(["the page below", "the page below"]);
    await row.click();
    expect(await rowTaps(page)).toBe("2");
    await page.context().close();
  });
});

describe("dialog height", () => {
  it.each([[800], [500]])("a tall dialog in a %i px high window stays within 80 percent of it and scrolls its body", async (height) => {
    const page = await openSection({ height });
    await page.getByRole("button", { name: "Open a tall dialog" }).click();
    const content = page.getByTestId("tall-dialog");
    await content.waitFor({ state: "visible" });
    // Measured once the dialog has grown in (it opens with a short scale animation).
    await animationsEnded(page);
    const box = (await content.boundingBox())!;
    expect(box.height).toBeLessThanOrEqual(height * 0.8 + 1);
    expect(box.height).toBeGreaterThan(height * 0.8 - 40);
    const scrolls = await page
      .locator("[data-testid=tall-dialog] .chakra-dialog__body")
      .evaluate((el) => el.scrollHeight > el.clientHeight);
    expect(scrolls).toBe(true);
    await page.context().close();
  });
});

describe("alerts", () => {
  it.each([
    ["Confirm", "OK", "true"],
    ["Confirm", "Cancel", "false"],
    ["Prompt", "OK", '"Ann"'],
    ["Alert", "Escape", "undefined"],
  ])("%s answered with %s gives %s", async (opener, answer, shown) => {
    const page = await openSection();
    await page.getByRole("button", { name: opener, exact: true }).click();
    const ok = page.getByRole("button", { name: "OK", exact: true });
    await ok.waitFor({ state: "visible" });
    if (answer === "Escape") await page.keyboard.press("Escape");
    else await page.getByRole("button", { name: answer, exact: true }).click();
    await expect.poll(() => page.getByTestId("alert-answer").textContent()).toBe(shown);
    await page.context().close();
  });
});
