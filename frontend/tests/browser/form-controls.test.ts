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

describe("a list whose closing animation never reports its end", () => {
  // A busy web view can drop the end of a closing animation: the list's box then stays where it
  // stood, invisible. Holding every closing animation reproduces that state on demand.
  const holdClosing = `[data-part=content][data-state=closed] { animation-play-state: paused !important; }`;

  it.each([
    ["select", "Select an item", "option", "Morning"],
    ["menu", "Head office", "menuitem", "Old depot"],
  ] as const)("the closed %s takes no taps where it stood", async (scope, triggerName, role, itemName) => {
    const page = await openSection(false);
    await page.addStyleTag({ content: holdClosing });
    const trigger = scope === "select" ? page.getByText(triggerName, { exact: true }) : page.getByRole("button", { name: triggerName });
    await trigger.click();
    const item = page.getByRole(role, { name: itemName });
    await item.waitFor({ state: "visible" });
    const box = (await item.boundingBox())!;
    await item.click();
    const content = page.locator(`[data-scope=${scope}][data-part=content]`).first();
    await expect.poll(() => content.getAttribute("data-state")).toBe("closed");
    // The list's box is still there (its closing is held), but a tap where it stood reaches the page below.
    expect(await content.evaluate((el) => (el as HTMLElement).hidden)).toBe(false);
    const hit = await page.evaluate(([x, y]) => {
      const target = document.elementFromPoint(x, y);
      return target?.closest("[data-part=content], [data-part=positioner]") ? "the closed list" : "the page below";
    }, [box.x + box.width / 2, box.y + box.height / 2]);
    expect(hit).toBe("the page below");
    await page.context().close();
  });
});
