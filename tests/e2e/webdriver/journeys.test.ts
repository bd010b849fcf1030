// Visitors' journeys through the whole kiosk in the real host, on the demo content: the operator
// signs in and leaves the settings, then visitors walk every route of the demo's routing tree from
// the attract screen to its leaf and back (the full questionnaire to the tour result and its media,
// the short way to the space result, the answer whose layout is missing), go back from the progress
// panel, open the feedback popover and the layout shortcut, end sessions early and by the time-out,
// and the operator returns through the cog and signs out and in again. At every leaf the answers
// the kiosk recorded for the session are those given on the way, and every session's end reaches a
// loopback analytics collector once, with how it ended (counted into the answer counts). Then the
// same kiosk starts again with the cloud gone (stopped) and with a cloud that never answers, and a
// visitor walks to a result from the cache alone. A picture of the whole screen is kept at every step.
import { afterAll, afterEach, beforeAll, describe, expect, test } from "vitest";
import { By, type WebDriver } from "selenium-webdriver";
import { startCollector, type CollectedEvent, type Collector } from "./collector";
import { operator, startRig, waitFor, xScreenshot, type Kiosk, type Profile, type Rig } from "./harness";
import { byButton, byText, doneWhenEnabled, pickDemoFacility, pressDone, signIn, textOf, visible, waitForText } from "./steps";
import { choose, next, questionTitle, settle, tapAnswer, tapWhenFree } from "./visitorSteps";
import { closeFeedbackBy, closeShortcut, openFeedback, openShortcut } from "./footerSteps";
import {
  changeTab, closeDialog, closeToolWindow, noDialog, openToolWindow, pagePdfDialog, playVideoDialog, tapBeside, turnCarouselDialog,
} from "./resultSteps";
import { answerLines, countsGrewBy, kioskRecord, type KioskRecord } from "./sessionProbe";

const sleep = (ms: number) => new Promise((ok) => setTimeout(ok, ms));
const shown = async (driver: WebDriver, css: string) => {
  for (const element of await driver.findElements(By.css(css))) if (await element.isDisplayed()) return true;
  return false;
};

const siteName = "Journeys test site";
let collector: Collector;
let rig: Rig;
let profile: Profile;
let kiosk: Kiosk | undefined;
let driver: WebDriver;
let step = 0;
const picture = (name: string) => xScreenshot(rig.display.display, `journeys-${String(++step).padStart(2, "0")}-${name}`);

async function startSession() {
  // A journey that failed half-way leaves its session open: end it first.
  if (!(await shown(driver, "[data-screen=screensaver]")) && (await shown(driver, "footer button, button"))) {
    for (const button of await driver.findElements(byButton("End Session"))) if (await button.isDisplayed()) await tapWhenFree(button, "End Session");
  }
  const attract = await visible(driver, By.css("[data-screen=screensaver]"), "the attract screen", 60_000);
  await sleep(800);
  await tapWhenFree(attract, "the attract screen");
  await questionTitle(driver, "Tell us about yourself");
  await settle(driver);
}

const sessionEnded = (event: CollectedEvent) => event.name === "Session Ended";

/**
 * How a session ended, as the collector saw it: one "Session Ended" since `since` (a second one
 * would have arrived within the library's flush interval), sent with the method and the status the
 * kiosk went to and the kiosk's site name; its answers are counted once more.
 */
async function checkSessionEnd(since: number, before: KioskRecord, method: string, status: string) {
  const event = await collector.waitForEvent(sessionEnded, { since });
  expect(event.properties).toMatchObject({ method, status, facility: siteName });
  await sleep(2500);
  const ends = collector.events().slice(since).filter(sessionEnded);
  expect(ends, `the sessions ended: ${JSON.stringify(ends.map((end) => end.properties))}`).toHaveLength(1);
  const after = await kioskRecord(driver);
  expect(after.session).toMatchObject({ status, routeSteps: [], session: null });
  expect(countsGrewBy(before.counts, after.counts, before.session.session?.traits ?? [])).toEqual([]);
}

/** End Session, the attract screen, and the end at the collector. */
async function endSession() {
  const since = collector.events().length;
  const before = await kioskRecord(driver);
  await tapWhenFree(await visible(driver, byButton("End Session"), "End Session"), "End Session");
  await visible(driver, By.css("[data-screen=screensaver]"), "the attract screen after End Session", 30_000);
  await checkSessionEnd(since, before, "early-button", "screensaver");
  await settle(driver);
}

/** The answers the kiosk recorded for the session, as "question: answer", are `expected`. */
async function recorded(expected: string[]) {
  expect(answerLines(await kioskRecord(driver))).toEqual(expected);
}

/** The answers the progress panel lists, in order. */
const progressEntries = async () =>
  String(await driver.executeScript(
    "const p = document.querySelector('[data-part=progress] [data-part=answers]'); return p ? p.innerText : ''",
  )).split("\n").map((line) => line.trim()).filter(Boolean);

async function resultShown(name: string) {
  await waitForText(driver, "Generating Your Experience", 30_000);
  await visible(driver, By.css("[data-screen=result]"), "the result screen", 30_000);
  await sleep(1500);
  picture(name);
}

beforeAll(async () => {
  collector = await startCollector(siteName);
  // The page is built when the rig starts: point its analytics at the collector.
  Object.assign(process.env, collector.buildSettings);
  rig = await startRig({ screen: { width: 1920, height: 1080 } });
  profile = rig.profile("journeys");
  kiosk = await rig.launch({ name: "journeys", profile });
  driver = kiosk.driver;
});
afterEach((context) => {
  if (context.task.result?.state === "fail") picture("failed");
});
afterAll(async () => {
  await kiosk?.quit();
  if (rig) rig.cloud.child.kill("SIGCONT");
  await rig?.stop();
  await collector?.stop();
});

/** The same installation started again: the settings screen without a sign-in, then Done. */
async function restartToAttract(name: string) {
  await kiosk?.quit();
  kiosk = await rig.launch({ name, profile });
  driver = kiosk.driver;
  await waitForText(driver, "Manage Visitor", 180_000);
  await (await doneWhenEnabled(driver, 180_000)).click();
  await visible(driver, By.css("[data-screen=screensaver]"), "the attract screen", 60_000);
}

/** Every picture on screen has loaded, from a local file (none from the cloud). */
async function picturesFromDisk() {
  const pictures = await driver.executeScript(`return [...document.images]
    .filter((img) => img.getBoundingClientRect().width > 0)
    .map((img) => ({ src: img.currentSrc || img.src, ok: img.complete && img.naturalWidth > 0 }))`) as { src: string; ok: boolean }[];
  const backgrounds = await driver.executeScript(`return [...document.querySelectorAll("*")]
    .map((el) => getComputedStyle(el).backgroundImage).filter((bg) => bg.includes("url("))`) as string[];
  return { pictures, backgrounds };
}

async function offlineWalk(label: string) {
  await startSession();
  await tapAnswer(driver, "Educator");
  await next(driver);
  await tapAnswer(driver, "Space");
  await next(driver);
  await questionTitle(driver, "Pick a look for your tour");
  await tapAnswer(driver, "Sunset");
  await tapWhenFree(await visible(driver, byButton("Next"), "Next"), "Next");
  await resultShown(`${label}-result`);
  await recorded(["Who are you visiting as?: Educator", "What interests you?: Space", "Pick a look for your tour: Sunset"]);
  const { pictures, backgrounds } = await picturesFromDisk();
  const cloudPort = rig.cloud.host.split(":")[1];
  expect(pictures.filter((picture) => !picture.ok)).toEqual([]);
  expect([...pictures.map((picture) => picture.src), ...backgrounds].filter((src) => src.includes(`:${cloudPort}/`))).toEqual([]);
  const page = String(await driver.executeScript("return document.body.innerText"));
  for (const error of ["Connect to the internet", "Error downloading files", "Layout not found"]) expect(page).not.toContain(error);
  const consoleErrors = kiosk!.log().split("\n").filter((line) => line.startsWith("console.error"));
  if (consoleErrors.length) console.log(`${label}: the page's console errors:\n${consoleErrors.join("\n")}`);
  await endSession();
}

describe("visitor journeys through the demo", () => {
  test("the operator signs in, picks the facility and leaves the settings", async () => {
    await pickDemoFacility(driver);
    picture("settings");
    await pressDone(driver);
    await visible(driver, By.css("[data-screen=screensaver]"), "the attract screen");
    picture("attract-cover");
  });

  test("the answer whose layout is missing: Layout not found, and the visitor stays on the question", async () => {
    await startSession();
    picture("first-question");
    await tapAnswer(driver, "Something else");
    await next(driver);
    await waitForText(driver, "Layout not found", 15_000);
    picture("layout-not-found");
    await questionTitle(driver, "Tell us about yourself");
    expect(await shown(driver, "[data-screen=result]")).toBe(false);
    await recorded(["Who are you visiting as?: Something else"]);
    await endSession();
  });

  test("the short way: an educator into space reaches the space result; Back returns to the questions", async () => {
    await startSession();
    await tapAnswer(driver, "Educator");
    await next(driver);
    await questionTitle(driver, "What interests you?");
    await tapAnswer(driver, "Space");
    await next(driver);
    await questionTitle(driver, "Pick a look for your tour");
    picture("space-background-question");
    await tapAnswer(driver, "Sunset");
    await tapWhenFree(await visible(driver, byButton("Next"), "Next"), "Next");
    await resultShown("space-result");
    await recorded(["Who are you visiting as?: Educator", "What interests you?: Space", "Pick a look for your tour: Sunset"]);
    const beforeBack = collector.events().length;
    await tapWhenFree(await visible(driver, byButton("Back"), "Back on the result"), "Back");
    await questionTitle(driver, "Pick a look for your tour");
    const back = await collector.waitForEvent((event) => event.name === "Layout Back", { since: beforeBack });
    expect(back.properties).toMatchObject({ facility: siteName });
    await settle(driver);
    picture("space-back");
    await endSession();
  });

  test("the whole questionnaire to the tour result, going back from the progress panel on the way", async () => {
    await startSession();
    // The feedback popover on the first question: its opening reaches the collector; a tap on the question closes it.
    const beforeFeedback = collector.events().length;
    await openFeedback(driver);
    const feedback = await collector.waitForEvent((event) => event.name === "Feedback Opened", { since: beforeFeedback });
    expect(feedback.properties).toMatchObject({ status: "active", facility: siteName });
    await sleep(500);
    picture("feedback");
    await closeFeedbackBy(driver, byText("Tell us about yourself", "p"), "the question");
    // The layout shortcut lays the template's layout over the question; Done closes it.
    await openShortcut(driver, "Highlights");
    await sleep(800);
    picture("shortcut");
    await closeShortcut(driver);
    await questionTitle(driver, "Tell us about yourself");
    await tapAnswer(driver, "Student");
    await next(driver);
    await questionTitle(driver, "What interests you?");
    await tapAnswer(driver, "Robotics");
    await tapAnswer(driver, "Marine Life");
    await next(driver);
    await questionTitle(driver, "Where are you from?");
    await tapAnswer(driver, "Netherlands");
    await sleep(600);
    // Back to the first question from its entry in the progress panel: the answers stay.
    const entries = await progressEntries();
    expect(entries.join(" ")).toContain("Student");
    const first = await visible(driver, By.xpath("(//*[@data-part='progress-entry'][.//*[normalize-space(.)='Student']])[1]"),
      "the first answer in the progress panel");
    await tapWhenFree(first, "the first answer in the progress panel");
    await questionTitle(driver, "Tell us about yourself");
    await settle(driver);
    picture("gone-back");
    await next(driver);
    await questionTitle(driver, "What interests you?");
    await next(driver);
    await questionTitle(driver, "Where are you from?");
    await next(driver);
    await waitForText(driver, "How did you hear about us?");
    await choose(driver, "A friend");
    await waitForText(driver, "May we follow up by e-mail?");
    await choose(driver, "Yes");
    await waitForText(driver, "How likely are you to come back?");
    await choose(driver, "Maybe");
    picture("drop-downs");
    await next(driver);
    await questionTitle(driver, "Pick a look for your tour");
    await tapAnswer(driver, "Sunset");
    const answers = (await progressEntries()).join(" ");
    for (const answer of ["Student", "Robotics", "Marine Life", "Netherlands"]) expect(answers).toContain(answer);
    await tapWhenFree(await visible(driver, byButton("Next"), "Next"), "Next");
    await resultShown("tour-result");
    const record = await kioskRecord(driver);
    expect(answerLines(record)).toEqual([
      "Who are you visiting as?: Student", "What interests you?: Robotics", "What interests you?: Marine Life",
      "Where are you from?: Netherlands", "Pick a look for your tour: Sunset",
    ]);
    // The drop-downs write the lead's fields, not answers.
    expect(record.session.session?.lead).toEqual({ custom: { heardAbout: "A friend" }, followUp: true, notes: "Maybe" });

    // The result's media as a visitor uses them.
    const host = { display: rig.display.display, pid: kiosk!.hostPid! };
    await playVideoDialog(driver, "1/2/8/13");
    picture("tour-video");
    await tapBeside(driver);
    await noDialog(driver);
    await pagePdfDialog(driver, "1/2/4");
    await sleep(800);
    picture("tour-pdf-page-2");
    await closeDialog(driver);
    await turnCarouselDialog(driver, "1/2/3");
    await sleep(800);
    picture("tour-carousel-next");
    await closeDialog(driver);
    await changeTab(driver, "Brochure");
    await sleep(800);
    picture("tour-tab-changed");
    await openToolWindow(driver, host, "1/2/5", "Harbor Quiz");
    await sleep(3000);
    picture("tour-tool-window");
    await closeToolWindow(driver, host);
    await sleep(500);
    picture("tour-tool-closed");
    await endSession();
  });

  test("a session left alone: Are you still there?, then it ends by itself", async () => {
    // The dialog after 15 s, then 1.5 s open: long enough to be seen and pictured on a busy machine.
    await driver.executeScript("localStorage.setItem('veltrano-test-timer-scale', '0.05')");
    try {
      await startSession();
      const since = collector.events().length;
      const before = await kioskRecord(driver);
      await tapAnswer(driver, "Family");
      const dialog = await waitForText(driver, "Are you still there?", 40_000);
      expect(await textOf(dialog)).toBe("Are you still there?");
      picture("time-out-dialog");
      await visible(driver, By.css("[data-screen=screensaver]"), "the attract screen after the time-out", 20_000);
      await waitFor("the dialog to close", async () => !(await shown(driver, "[role=dialog]")), 10_000);
      picture("timed-out");
      await checkSessionEnd(since, before, "timeout-auto", "screensaver");
    } finally {
      await driver.executeScript("localStorage.removeItem('veltrano-test-timer-scale')");
    }
  });

  test("the cog leads back to the settings; Logout and sign-in again, ten times in a row", async () => {
    await startSession();
    const since = collector.events().length;
    const before = await kioskRecord(driver);
    await tapWhenFree(await visible(driver, byButton("Settings"), "the cog"), "the cog");
    await visible(driver, byButton("Done"), "the settings screen", 60_000);
    picture("settings-again");
    await checkSessionEnd(since, before, "settings", "init");
    for (let round = 1; round <= 10; round++) {
      await tapWhenFree(await visible(driver, byButton("Logout"), `Logout (round ${round})`, 60_000), "Logout");
      await waitForText(driver, "Log in to your tessarine account.", 60_000);
      await signIn(driver, operator, 60_000);
    }
    picture("signed-in-again");
    await pressDone(driver);
    await visible(driver, By.css("[data-screen=screensaver]"), "the attract screen after the last sign-in");
  });
});

describe("the same journey from the cache alone", () => {
  test("with the cloud stopped: a start, a visitor's walk to a result, every picture from disk", async () => {
    await rig.stopCloud();
    await restartToAttract("offline-stopped");
    picture("offline-attract");
    await offlineWalk("offline-stopped");
  });

  test("with a cloud that never answers: the same", async () => {
    await rig.startCloud();
    rig.cloud.child.kill("SIGSTOP");
    try {
      await restartToAttract("offline-silent");
      picture("silent-attract");
      await offlineWalk("offline-silent");
    } finally {
      rig.cloud.child.kill("SIGCONT");
    }
  });
});
