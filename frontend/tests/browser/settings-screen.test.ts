import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import type { Browser, Locator, Page } from "playwright-core";
import { openGallery, type GallerySession } from "./harness";

let gallery: GallerySession;
let browser: Browser;

/** Where the screenshots go, to be looked at by hand. */
const shots = process.env.SETTINGS_SCREENSHOTS ?? join(tmpdir(), "settings-screen-shots");


beforeAll(async () => {
  gallery = await openGallery(resolve(__dirname, "../.."));
  browser = gallery.browser;
}, 600_000);
afterAll(async () => {
  await gallery?.close();
});

const VIEWPORT = { width: 1366, height: 1024 };

async function openScreen(query = "", viewport = VIEWPORT): Promise<Page> {
  const page = await browser.newPage({ viewport });
  await page.goto(`${gallery.url}/gallery/?section=settings-screen${query}`);
  await page.waitForFunction(() => (window as unknown as { __galleryReady?: boolean }).__galleryReady);
  await page.getByText("Manage Visitor").waitFor();
  return page;
}

const box = async (page: Page, selector: string) => (await page.locator(selector).first().boundingBox())!;
/** The box once it has stopped moving (panels animate in and out around it, and the
 * page gains its scroll bar, shifting everything sideways, once the names list fills). */
async function restingBox(page: Page, target: string | Locator) {
  const measure = async () =>
    typeof target === "string" ? box(page, target) : (await target.first().boundingBox())!;
  await page.evaluate(() => document.fonts.ready);
  let last = await measure();
  for (let i = 0; i < 50; i++) {
    await page.waitForTimeout(100);
    const next = await measure();
    if (next.x === last.x && next.y === last.y && next.width === last.width && next.height === last.height) return next;
    last = next;
  }
  return last;
}
const headerField = (page: Page) => page.locator("input").first();
const keyboard = (page: Page) => page.locator(".simple-keyboard");
const key = (page: Page, button: string) => page.locator(`.simple-keyboard [data-skbtn="${button}"]`);
const names = (page: Page) => page.locator("[data-drag-row] [data-visitor-row] p").allTextContents();
const writes = async (page: Page) => JSON.parse((await page.getByTestId("writes").textContent()) ?? "[]");

/** Waits for the keyboard panel to stand still (the dialog opens with a short scale animation). */
async function keyboardPanel(page: Page) {
  await keyboard(page).waitFor();
  await page.waitForFunction(() => document.getAnimations().every((animation) => animation.playState !== "running"));
  return box(page, "[data-scope='dialog'][data-part='content']");
}

async function pressKeys(page: Page, ...buttons: string[]) {
  for (const button of buttons) await key(page, button).click();
}

describe("the settings screen in Chromium", () => {
  it("lays out the panel at its fixed sizes", async () => {
    const page = await openScreen();
    await page.getByRole("button", { name: /North Lobby/ }).waitFor();
    await page.screenshot({ path: join(shots, "settings-screen.png") });

    const panel = await box(page, ":text('Select Facility') >> xpath=ancestor::div[3]");
    const done = await box(page, "button:has-text('Done')");
    // The settings block is 700 × 550, centred; "Done" sits at its right end.
    expect(Math.round(done.x + done.width)).toBe(Math.round((VIEWPORT.width + 700) / 2));
    expect(panel.width).toBeCloseTo(700, 0);
    const pickers = await box(page, ":text('Select Facility') >> xpath=ancestor::div[2]");
    expect(pickers.width).toBeCloseTo(275, 0);
    await page.close();
  });

  it("edits on the on-screen keyboard, reorders by dragging, saves only the header and names, then allows Done", async () => {
    const page = await openScreen();
    await expect.poll(() => headerField(page).inputValue()).toBe("Welcome to Northwind Labs");
    const done = page.getByRole("button", { name: "Done" });
    expect(await done.isEnabled()).toBe(true);

    await headerField(page).click();
    const panel = await keyboardPanel(page);
    await page.screenshot({ path: join(shots, "settings-keyboard.png") });
    // The field gave up the focus to the panel's own field.
    expect(await headerField(page).evaluate((el) => el === document.activeElement)).toBe(false);
    expect(panel.x).toBeGreaterThanOrEqual(20);
    expect(panel.x + panel.width).toBeLessThanOrEqual(VIEWPORT.width - 20);
    expect(panel.width).toBeLessThanOrEqual(700);
    expect(Math.abs(VIEWPORT.height - (panel.y + panel.height) - VIEWPORT.height * 0.15)).toBeLessThan(2);
    await pressKeys(page, "{space}", "H", "q", "{enter}");
    await keyboard(page).waitFor({ state: "detached" });
    expect(await headerField(page).inputValue()).toBe("Welcome to Northwind Labs Hq");
    expect(await done.isEnabled()).toBe(false);

    // Drag the first name onto the third.
    const from = await restingBox(page, "[data-visitor-row]:has-text('Ann Example')");
    const to = await restingBox(page, "[data-visitor-row]:has-text('Cora Test')");
    await page.mouse.move(from.x + 40, from.y + from.height / 2);
    await page.mouse.down();
    // Paced like a hand, so that the sorter sees every move even on a loaded machine.
    for (let step = 1; step <= 10; step++) {
      await page.mouse.move(from.x + 40, from.y + from.height / 2 + ((to.y - from.y) * step) / 10);
      await page.waitForTimeout(40);
    }
    // Let go once the sorter has taken the last move: the dragged row's hidden slot stands where
    // the third row stood. A release before that drops the row where the sorter last saw it.
    const slot = page.locator("[data-drag-row] [data-visitor-row]:has-text('Ann Example')");
    await expect.poll(() => slot.evaluate((row, y) => Math.abs(row.getBoundingClientRect().y - y) < 1.5, to.y)).toBe(true);
    await page.mouse.up();
    await expect.poll(() => names(page)).toEqual(["Ben Sample", "Cora Test", "Ann Example"]);

    // Add a name with the keyboard of the add field; closing it adds.
    await page.getByPlaceholder("Name").first().click();
    await keyboard(page).waitFor();
    await pressKeys(page, "D", "e", "e", "{enter}");
    await expect.poll(() => names(page)).toEqual(["Ben Sample", "Cora Test", "Ann Example", "Dee"]);

    await page.getByRole("button", { name: "Save" }).click();
    await expect.poll(() => done.isEnabled()).toBe(true);
    const [write] = await writes(page);
    expect(write.collection).toBe("facilities");
    expect(write.id).toBe("f1");
    expect(Object.keys(write.fields).sort()).toEqual(["companyName", "updated", "updatedBy", "visitorNames"]);
    expect(write.fields).toMatchObject({
      companyName: "Welcome to Northwind Labs Hq",
      visitorNames: ["Ben Sample", "Cora Test", "Ann Example", "Dee"],
      updatedBy: "u1",
    });
    await done.click();
    await expect.poll(() => page.getByTestId("session-status").textContent()).toBe("screensaver");
    await page.close();
  });

  it.each([
    ["the header field", (page: Page) => headerField(page)],
    ["the add-name field", (page: Page) => page.getByPlaceholder("Name").first()],
  ])("opens the keyboard panel 700px wide with its centre under %s", async (_name, field) => {
    const page = await openScreen();
    await expect.poll(() => headerField(page).inputValue()).not.toBe("");
    const target = await restingBox(page, field(page));
    await field(page).click();
    const panel = await keyboardPanel(page);
    expect(panel.width).toBeCloseTo(700, 0);
    const wanted = Math.max(20, Math.min(target.x + target.width / 2 - 350, VIEWPORT.width - 720));
    expect(Math.abs(panel.x - wanted)).toBeLessThan(1.5);
    await page.close();
  });

  it("keeps the keyboard panel inside a narrow window", async () => {
    const page = await openScreen("", { width: 800, height: 900 });
    await expect.poll(() => headerField(page).inputValue()).not.toBe("");
    await headerField(page).click();
    const panel = await keyboardPanel(page);
    expect(panel.x).toBeGreaterThanOrEqual(20);
    expect(panel.x + panel.width).toBeLessThanOrEqual(800 - 20 + 1);
    await page.close();
  });

  it("shows the administrator's template picker and the About box with the built logo", async () => {
    const page = await openScreen("&admin=1&status=getting-assets&progress=0.4");
    await page.getByRole("button", { name: "Standalone" }).click();
    await page.getByRole("button", { name: /Spring tour/ }).waitFor();
    expect(await page.getByRole("button", { name: "Copy Template" }).isEnabled()).toBe(true);
    expect(await page.getByText("Downloading files...").isVisible()).toBe(true);
    expect(await page.getByRole("button", { name: "Done" }).isEnabled()).toBe(false);
    await page.screenshot({ path: join(shots, "settings-admin.png") });

    await page.getByRole("button", { name: "About" }).click();
    await page.getByText("Version: 1.4.1").waitFor();
    expect(await page.locator("[role=dialog] img").getAttribute("src")).toMatch(/^\/assets\/veltrano-logo-[A-Za-z0-9_-]+\.svg$/);
    await page.screenshot({ path: join(shots, "settings-about.png") });
    await page.close();
  });

  it("shows the choices read-only and the Offline mark without a network", async () => {
    const context = await browser.newContext({ viewport: VIEWPORT });
    const page = await context.newPage();
    await page.goto(`${gallery.url}/gallery/?section=settings-screen`);
    await page.getByText("Manage Visitor").waitFor();
    await page.getByRole("button", { name: /North Lobby/ }).waitFor();
    await context.setOffline(true);
    await page.getByText("Offline", { exact: true }).waitFor();
    expect(await page.getByRole("button", { name: /North Lobby/ }).count()).toBe(0);
    expect(await page.getByText("North Lobby").isVisible()).toBe(true);
    expect(await page.getByText("Demo Workspace").isVisible()).toBe(true);
    await page.screenshot({ path: join(shots, "settings-offline.png") });
    await context.close();
  });
});
