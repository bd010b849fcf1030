// The question screen end to end in headless Chromium against a local cloud seeded with the demo
// content: every kind of question of the demo template, at 1920 × 1080 and 1080 × 1920, with Next
// and Back along the first route to the done panel, and a second session that shows the answers
// chosen most often. Screenshots go to QUESTIONS_SCREENSHOTS, to be looked at by hand.
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { mkdirSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Browser, Locator, Page } from "playwright-core";
import { launchChromium } from "../browser/harness";
import { operator, startKioskSite, type KioskSite } from "./kiosk-support";

const shots = process.env.QUESTIONS_SCREENSHOTS ?? join(tmpdir(), "questions-e2e-shots");
const LANDSCAPE = { width: 1920, height: 1080 };
const PORTRAIT = { width: 1080, height: 1920 };
const LONG = 180_000;

let kiosk: KioskSite;
let browser: Browser;
let page: Page;

beforeAll(async () => {
  mkdirSync(shots, { recursive: true });
  kiosk = await startKioskSite("questions-e2e-");
  browser = await launchChromium();
  page = await (await browser.newContext({ viewport: LANDSCAPE })).newPage();
  page.on("pageerror", (error) => console.error("page error:", error.message));
}, 600_000);

afterAll(async () => {
  await browser?.close();
  await kiosk?.stop();
});

const screen = () => page.locator("[data-screen=trait-selection]");
const current = () => screen().locator("[data-position=current]");
const button = (name: string) => screen().getByRole("button", { name, exact: true });

/** Waits until nothing animates any more (panels slide for half a second). */
async function settle() {
  await page.waitForTimeout(150);
  await page.waitForFunction(() => document.getAnimations().every((animation) => animation.playState !== "running"), null, { timeout: LONG });
  await page.waitForTimeout(700);
}

/** A screenshot at both window sizes, named after what it shows. */
async function shoot(name: string) {
  await settle();
  await page.screenshot({ path: join(shots, `${name}-1920x1080.png`) });
  await page.setViewportSize(PORTRAIT);
  await settle();
  await page.screenshot({ path: join(shots, `${name}-1080x1920.png`) });
  await page.setViewportSize(LANDSCAPE);
  await settle();
}

/** The box of the current question panel, which must sit inside the window. */
async function currentBox(): Promise<{ x: number; y: number; width: number; height: number }> {
  return (await current().first().boundingBox())!;
}

const tap = (locator: Locator) => locator.click();
/**
 * A tap on an answer once its panel stands still: a click on a panel still sliding in would make
 * the test driver scroll the screen's clipped box to reach it, which no finger can do.
 */
async function answer(text: string) {
  await settle();
  await tap(current().getByText(text, { exact: true }).first());
}

async function startSession() {
  await page.locator("[data-screen=screensaver]").waitFor({ timeout: LONG });
  await page.waitForTimeout(800);
  await page.mouse.click(LANDSCAPE.width / 2, LANDSCAPE.height / 2);
  await current().getByText("Tell us about yourself").waitFor({ timeout: LONG });
}

/** Chooses `label` in the last drop-down of the panel. */
async function choose(label: string) {
  const rows = screen().locator("[data-part=input-trait]");
  await rows.last().locator("[data-part=trigger]").click();
  await page.getByRole("option", { name: label, exact: true }).last().click();
}

describe("the question screen in Chromium", { timeout: 600_000 }, () => {
  test("the operator signs in, picks the demo facility and leaves the settings", async () => {
    await page.goto(`${kiosk.server.url}/`);
    await page.getByPlaceholder("Enter email...").fill(operator.email, { timeout: LONG });
    await page.getByPlaceholder("Enter password...").fill(operator.password);
    await page.getByRole("button", { name: "Log in" }).click();
    await page.getByText("Harbor Science Center", { exact: true }).waitFor({ timeout: LONG });
    await page.getByRole("button", { name: "Select Facility" }).click();
    await page.getByRole("menuitem", { name: /Main Lobby/ }).click();
    const done = page.getByRole("button", { name: "Done" });
    await expect.poll(() => done.isEnabled(), { timeout: LONG }).toBe(true);
    await done.click();
    await startSession();
  });

  test("a grid question with learn-more, its description, and Back/Next", async () => {
    const panel = await currentBox();
    // The main row is 1200 × 450 design units at 1.08 px each; the question takes the right-hand 835.
    expect(panel.width).toBeCloseTo((1200 - 350 - 15) * 1.08, 0);
    expect(panel.height).toBeCloseTo(450 * 1.08, 0);
    expect(await button("Next").isDisabled()).toBe(true);
    expect(await button("Back").count()).toBe(0);
    await shoot("01-grid-single");

    await tap(current().getByRole("button", { name: "About Engineer", exact: true }));
    await page.getByRole("dialog").waitFor();
    await shoot("02-learn-more");
    await page.keyboard.press("Escape");
    await page.getByRole("dialog").waitFor({ state: "detached" });
    expect(await current().locator("[aria-pressed=true]").count()).toBe(0);

    await answer("Engineer");
    expect(await button("Next").isEnabled()).toBe(true);
    await shoot("03-grid-single-chosen");
  });

  test("a multiple-choice grid with Select all, then Back keeps its answers", async () => {
    await tap(button("Next"));
    await current().getByText("What interests you?").waitFor();
    await answer("Robotics");
    await answer("Energy");
    await shoot("04-grid-multiple");
    await tap(button("Back"));
    await current().getByText("Tell us about yourself").waitFor();
    await tap(button("Next"));
    await current().getByText("What interests you?").waitFor();
    expect(await current().locator("[aria-pressed=true]").count()).toBe(2);
    await tap(current().getByText("Select all"));
    expect(await current().locator("[aria-pressed=true]").count()).toBe(4);
    await tap(current().getByText("Select all"));
    expect(await current().locator("[aria-pressed=true]").count()).toBe(0);
    await answer("Robotics");
    await answer("Energy");
  });

  test("the list with the A-Z column", async () => {
    await tap(button("Next"));
    await current().getByText("Where are you from?").waitFor();
    const list = current().locator("[data-part=list-scroll]");
    // The panel must stand still before a letter is pressed.
    await settle();
    // "M" is pressed down, not clicked: the list moves on the press.
    const letter = current().getByRole("button", { name: "M", exact: true });
    const box = (await letter.boundingBox())!;
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    await expect.poll(() => list.evaluate((el) => el.scrollTop)).toBeGreaterThan(0);
    await page.mouse.up();
    await answer("Netherlands");
    await shoot("05-list");
    await tap(current().getByRole("button", { name: "A", exact: true }));
    await expect.poll(() => list.evaluate((el) => el.scrollTop)).toBe(0);
  });

  test("three drop-downs in one panel", async () => {
    await tap(button("Next"));
    const rows = screen().locator("[data-part=input-trait]");
    await rows.first().getByText("How did you hear about us?").waitFor();
    expect(await rows.first().textContent()).toContain("Select an item");
    await shoot("06-dropdown-first");
    await choose("A friend");
    await expect.poll(() => rows.count()).toBe(2);
    await choose("Yes");
    await expect.poll(() => rows.count()).toBe(3);
    await choose("Maybe");
    expect(await button("Next").isEnabled()).toBe(true);
    await shoot("07-dropdowns-three");
  });

  test("the background question, then the done panel", async () => {
    await tap(button("Next"));
    await current().getByText("Pick a look for your tour").waitFor();
    await shoot("08-background-default");
    await answer("Sunset");
    await shoot("09-background-sunset");
    await tap(button("Next"));
    await screen().getByText("Generating Your Experience").waitFor();
    // The checkmark starts 400 ms after the step and draws for 500 ms; the result follows at 1300 ms.
    await page.waitForTimeout(1000);
    await page.screenshot({ path: join(shots, "10-done-1920x1080.png") });
    await page.locator("[data-screen=result]").waitFor({ timeout: LONG });
  });

  test("the next session shows the answers chosen most often", async () => {
    await page.getByRole("button", { name: "End Session" }).click();
    await startSession();
    await answer("Engineer");
    await tap(button("Next"));
    await answer("Space");
    // "Space" routes to the background question; go the other way.
    await answer("Space");
    await answer("Energy");
    await tap(button("Next"));
    await current().getByText("Frequently Selected").waitFor();
    await shoot("11-list-frequent");
  });
});
