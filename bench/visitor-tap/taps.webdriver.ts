// A visitor's tap to the next screen painted, in the real host over WebDriver on the demo content:
// session after session along the short route (who you are → interests → the look of the tour →
// the result), the page's clock (pageClock.ts) notes each Next's tap and when the next question, the
// done panel, its checkmark, the result screen and the end of the question screen's fade are painted.
// Writes the table (figures.ts) to VISITOR_TAP_OUT/visitor-tap.txt and each sample to samples.json.
//   VISITOR_TAP_ROUNDS    sessions per window shape (default 10)
//   VISITOR_TAP_SCREENS   window shapes (default "1920x1080,1080x1920")
//   VISITOR_TAP_OUT       where the figures go (default: the harness's output folder)
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, test } from "vitest";
import { By, type WebDriver } from "selenium-webdriver";
import { operator, outDir, startRig, waitFor, xScreenshot, type Kiosk, type Rig } from "../../tests/e2e/webdriver/harness";
import { byButton, isEnabled, pickFacility, pickWorkspace, pressDone, signIn, visible, waitForText } from "../../tests/e2e/webdriver/steps";
import { questionTitle, settle, tapAnswer, tapWhenFree } from "../../tests/e2e/webdriver/visitorSteps";
import { formatProfile, formatTable, profileOf, summarize } from "./figures";
import { installPageClock, milestoneNames, recordName, type PageRecord, type TransitionKind } from "./pageClock";

const rounds = Number(process.env.VISITOR_TAP_ROUNDS ?? 10);
const screens = (process.env.VISITOR_TAP_SCREENS ?? "1920x1080,1080x1920").split(",").map((text) => {
  const [width, height] = text.split("x").map(Number);
  return { width, height };
});
const out = process.env.VISITOR_TAP_OUT ?? outDir;
const sleep = (ms: number) => new Promise((ok) => setTimeout(ok, ms));

let rig: Rig | undefined;
let kiosk: Kiosk | undefined;

beforeAll(async () => {
  rig = await startRig({ screen: screens[0] });
});
afterAll(async () => {
  await kiosk?.quit();
  await rig?.stop();
});

/** Taps Next with the page's clock running; resolves with what the page noted. */
async function measuredNext(driver: WebDriver, kind: TransitionKind): Promise<PageRecord> {
  const next = await visible(driver, byButton("Next"), "Next");
  await waitFor("Next to be enabled", () => isEnabled(next), 20_000);
  await settle(driver);
  await driver.executeScript(installPageClock, kind);
  await tapWhenFree(next, "Next");
  const record = await waitFor(`the ${kind} transition to be painted`, async () => {
    const seen = (await driver.executeScript(`return window[${JSON.stringify(recordName)}]`)) as PageRecord | null;
    return seen && (seen.done || seen.error) ? seen : undefined;
  }, 60_000, 250);
  await driver.executeScript(`delete window[${JSON.stringify(recordName)}]`);
  if (record.error) throw new Error(`${kind} transition: ${record.error}`);
  if (record.tap === null || record.click === null) throw new Error(`${kind} transition: the page saw no tap`);
  return record;
}

async function oneSession(driver: WebDriver, keep: (record: PageRecord) => void): Promise<void> {
  const attract = await visible(driver, By.css("[data-screen=screensaver]"), "the attract screen", 60_000);
  await sleep(800);
  await tapWhenFree(attract, "the attract screen");
  await questionTitle(driver, "Tell us about yourself");
  await tapAnswer(driver, "Educator");
  keep(await measuredNext(driver, "question"));
  await questionTitle(driver, "What interests you?");
  await tapAnswer(driver, "Space");
  keep(await measuredNext(driver, "question"));
  await questionTitle(driver, "Pick a look for your tour");
  await tapAnswer(driver, "Sunset");
  keep(await measuredNext(driver, "done"));
  await visible(driver, By.css("[data-screen=result]"), "the result screen", 30_000);
  await tapWhenFree(await visible(driver, byButton("End Session"), "End Session"), "End Session");
  await visible(driver, By.css("[data-screen=screensaver]"), "the attract screen after End Session", 30_000);
  await settle(driver);
}

test("a visitor's tap to the next screen painted", async () => {
  mkdirSync(out, { recursive: true });
  const tables: string[] = [];
  const all: { screen: string; records: PageRecord[] }[] = [];
  for (const [index, screen] of screens.entries()) {
    const size = `${screen.width}x${screen.height}`;
    if (index > 0) {
      await kiosk?.quit();
      await rig!.setScreen(screen.width, screen.height);
    }
    kiosk = await rig!.launch({ name: `visitor-tap-${size}` });
    const driver = kiosk.driver;
    await waitForText(driver, "Log in to your tessarine account.", 180_000);
    await signIn(driver, operator);
    await pickWorkspace(driver, "Harbor Science Center");
    await pickFacility(driver, "Main Lobby");
    await pressDone(driver);
    // One session to warm up (fonts, pictures, the code paths), not counted.
    await oneSession(driver, () => undefined);
    const records: PageRecord[] = [];
    for (let round = 0; round < rounds; round++) await oneSession(driver, (record) => records.push(record));
    xScreenshot(rig!.display.display, `visitor-tap-${size}-end`);

    const samples: Record<string, number[]> = {};
    for (const record of records) {
      for (const name of milestoneNames[record.kind]) {
        // At rest takes longer when the background changed with the step: it fades too.
        const row = name === "question screen at rest" ? `${name} (${record.backgroundChanged ? "new" : "same"} background)` : name;
        (samples[row] ??= []).push(record.painted[name] - record.tap!);
      }
    }
    const pressToRelease = records.map((record) => record.click! - record.tap!);
    const profiles = (["question", "done"] as const).map((kind) => formatProfile(profileOf(kind === "question" ? "Next → the next question" : "Next → the done panel → the result",
      records.filter((record) => record.kind === kind).map((record) => ({
        click: record.click!, clickWorkDone: record.clickWorkDone, tap: record.tap!, frames: record.frames,
        lastDrawn: Math.max(...Object.values(record.drawn)),
      })))));
    tables.push([
      formatTable(`real host (WebKitGTK under Xvfb) ${size}, ${rounds} sessions, ms`, summarize(samples), pressToRelease),
      ...profiles,
    ].join("\n"));
    all.push({ screen: size, records });
  }
  const report = ["A visitor's tap to the next screen painted, against the built-in choreography", ...tables].join("\n\n");
  writeFileSync(join(out, "visitor-tap.txt"), `${report}\n`);
  writeFileSync(join(out, "samples.json"), JSON.stringify(all, null, 1));
  console.log(report);
});
