import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { cp, mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import type { Browser, Page } from "playwright-core";
import { buildGallery, launchChromium, serveFolder } from "./harness";

let server: Awaited<ReturnType<typeof serveFolder>>;
let browser: Browser;
let copy: string;

// Other builds of the gallery may run at the same time: wait for our turn, then serve a
// private copy so that a later build cannot swap the files under the open pages.
async function privateGallery(): Promise<string> {
  for (let attempt = 1; ; attempt++) {
    try {
      const built = buildGallery(resolve(__dirname, "../.."));
      const dir = await mkdtemp(join(tmpdir(), "gallery-form-controls-"));
      await cp(built, dir, { recursive: true });
      return dir;
    } catch (error) {
      if (attempt >= 30) throw error;
      await new Promise((ok) => setTimeout(ok, 4000));
    }
  }
}

beforeAll(async () => {
  copy = await privateGallery();
  server = await serveFolder(copy);
  browser = await launchChromium();
});
afterAll(async () => {
  await browser?.close();
  await server?.close();
  if (copy) await rm(copy, { recursive: true, force: true });
});

async function openSection(touch: boolean): Promise<Page> {
  const context = await browser.newContext({ viewport: { width: 800, height: 900 }, hasTouch: touch });
  const page = await context.newPage();
  await page.goto(`${server.url}/gallery/?section=form-controls`);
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
