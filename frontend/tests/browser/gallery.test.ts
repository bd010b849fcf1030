import { afterAll, beforeAll, expect, test } from "vitest";
import { resolve } from "node:path";
import type { Browser } from "playwright-core";
import { buildGallery, launchChromium, removeGallery, serveFolder } from "./harness";

let server: Awaited<ReturnType<typeof serveFolder>>;
let browser: Browser;

beforeAll(async () => {
  server = await serveFolder(buildGallery(resolve(__dirname, "../..")));
  browser = await launchChromium();
});
afterAll(async () => {
  await browser?.close();
  await server?.close();
  removeGallery();
});

test("the kit gallery renders every section", async () => {
  const page = await browser.newPage();
  await page.goto(`${server.url}/gallery/`);
  await page.waitForFunction(() => (window as unknown as { __galleryReady?: boolean }).__galleryReady);
  expect(await page.locator("section[data-section]").count()).toBeGreaterThan(0);
});
