import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { resolve } from "node:path";
import type { Browser, Page } from "playwright-core";
import { openGallery, type GallerySession } from "./harness";

let gallery: GallerySession;
let browser: Browser;


beforeAll(async () => {
  gallery = await openGallery(resolve(__dirname, "../.."));
  browser = gallery.browser;
});
afterAll(async () => {
  await gallery?.close();
});

async function openSection(touch: boolean): Promise<Page> {
  const context = await browser.newContext({ viewport: { width: 800, height: 900 }, hasTouch: touch });
  const page = await context.newPage();
  await page.goto(`${gallery.url}/gallery/?section=form-controls`);
  await page.waitForFunction(() => (window as unknown as { __galleryReady?: boolean }).__galleryReady);
  await page.getByRole("button", { name: "Head office" }).waitFor();
  return page;
}

describe("menu picker under a real pointer", () => {
  it.each([
    ["mouse", false],
    ["touch", true],
  ])("a %s press on an item chooses it once and closes the list", async (_name, touch) => {
    const page = await openSection(touch);
    const trigger = page.getByRole("button", { name: "Head office" });
    if (touch) await trigger.tap();
    else await trigger.click();
    const item = page.getByRole("menuitem", { name: "Old depot" });
    await item.waitFor({ state: "visible" });
    if (touch) await item.tap();
    else await item.click();
    await page.getByRole("button", { name: "Old depot" }).waitFor();
    await expect.poll(() => item.isVisible()).toBe(false);
    await page.context().close();
  });

  it("a multiple menu toggles items from the row and from the checkbox, staying open", async () => {
    const page = await openSection(false);
    await page.getByRole("button", { name: "1 Selected" }).click();
    await page.getByRole("menuitem", { name: "Head office" }).click();
    await page.getByRole("button", { name: "2 Selected" }).waitFor();
    const harbour = page.getByRole("menuitem", { name: "Harbour site" });
    await harbour.locator("[data-part=control]").click();
    await page.getByRole("button", { name: "1 Selected" }).waitFor();
    expect(await harbour.isVisible()).toBe(true);
    await page.context().close();
  });
});
