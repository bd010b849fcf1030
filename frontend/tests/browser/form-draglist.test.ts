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

async function openSection(): Promise<Page> {
  const page = await browser.newPage({ viewport: { width: 800, height: 600 } });
  await page.goto(`${gallery.url}/gallery/?section=form-draglist`);
  await page.waitForFunction(() => (window as unknown as { __galleryReady?: boolean }).__galleryReady);
  await page.getByTestId("row-a").waitFor();
  return page;
}

const order = (page: Page) => page.getByTestId("drag-order").textContent();
const clicks = (page: Page) => page.getByTestId("drag-clicks").textContent();

async function centre(page: Page, testId: string) {
  // Read from the element itself: the dragged row is hidden, and the driver gives no box for that.
  const box = await page.getByTestId(testId).evaluate((el) => el.getBoundingClientRect().toJSON() as DOMRect);
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

describe("sortable list under a real pointer", () => {
  it("drags the first name onto the third, showing the overlay while dragging", async () => {
    const page = await openSection();
    const from = await centre(page, "row-a");
    const to = await centre(page, "row-c");
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move(from.x, from.y + 10, { steps: 4 });
    await page.mouse.move(to.x, to.y + 5, { steps: 12 });

    const overlay = page.getByTestId("drag-overlay-row");
    await overlay.waitFor({ state: "visible" });
    const seen = await overlay.evaluate((el) => {
      let node: Element | null = el;
      let zIndex = "";
      while (node && node !== document.body) {
        if (getComputedStyle(node).zIndex === "2000") zIndex = "2000";
        if (node.parentElement === document.body) break;
        node = node.parentElement;
      }
      const inList = !!el.closest("[data-testid=drag-list]");
      return { zIndex, inList, mountedInBody: node?.parentElement === document.body, text: el.textContent };
    });
    expect(seen).toEqual({ zIndex: "2000", inList: false, mountedInBody: true, text: "Ann Example" });
    // The dragged row keeps its room but is not shown.
    const placeholder = page.getByTestId("row-a");
    expect(await placeholder.evaluate((el) => getComputedStyle(el.parentElement!).visibility)).toBe("hidden");

    // Let go once the sorter has taken the last move: the hidden row stands where the third stood.
    await expect.poll(() => centre(page, "row-a").then((at) => Math.abs(at.y - to.y) < 1.5)).toBe(true);
    await page.mouse.up();
    await expect.poll(() => order(page)).toBe("b,c,a");
    await overlay.waitFor({ state: "detached" });
    expect(await clicks(page)).toBe("");
    await page.close();
  });

  it.each([
    ["no movement", 0],
    ["a 3 px move", 3],
  ])("a press with %s stays a click and starts no drag", async (_name, distance) => {
    const page = await openSection();
    const at = await centre(page, "row-b");
    await page.mouse.move(at.x, at.y);
    await page.mouse.down();
    await page.mouse.move(at.x + distance, at.y, { steps: 3 });
    expect(await page.getByTestId("drag-overlay-row").count()).toBe(0);
    await page.mouse.up();
    await expect.poll(() => clicks(page)).toBe("b");
    expect(await order(page)).toBe("a,b,c");
    await page.close();
  });

  it("dropping a name back on itself changes nothing", async () => {
    const page = await openSection();
    const at = await centre(page, "row-b");
    await page.mouse.move(at.x, at.y);
    await page.mouse.down();
    await page.mouse.move(at.x, at.y + 12, { steps: 4 });
    await page.getByTestId("drag-overlay-row").waitFor({ state: "visible" });
    await page.mouse.move(at.x, at.y, { steps: 4 });
    await page.mouse.up();
    await page.getByTestId("drag-overlay-row").waitFor({ state: "detached" });
    expect(await order(page)).toBe("a,b,c");
    await page.close();
  });
});
