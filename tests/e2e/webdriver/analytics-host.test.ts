// The kiosk's usage-analytics events in the real host over WebDriver, as they reach a loopback
// stand-in of the analytics service (collector.ts): each way a visitor session ends sends one
// "Session Ended" with its method, the status the kiosk goes to, the session's duration and the
// site name as default property; Back from a result sends "Layout Back"; the feedback popover sends
// "Feedback Opened" with the status. Nothing is sent while a session merely runs.
import { afterAll, afterEach, beforeAll, describe, expect, test } from "vitest";
import { By, type WebDriver } from "selenium-webdriver";
import { startCollector, type CollectedEvent, type Collector } from "./collector";
import { operator, startRig, xScreenshot, type Kiosk, type Rig } from "./harness";
import { byButton, pickFacility, pickWorkspace, pressDone, signIn, visible, waitForText } from "./steps";
import { next, questionTitle, settle, tapAnswer, tapWhenFree } from "./visitorSteps";

const sleep = (ms: number) => new Promise((ok) => setTimeout(ok, ms));
const siteName = "Analytics test site";

let collector: Collector;
let rig: Rig;
let kiosk: Kiosk;
let driver: WebDriver;
let shots = 0;
const picture = (name: string) => xScreenshot(rig.display.display, `analytics-${String(++shots).padStart(2, "0")}-${name}`);

const button = async (name: string) => tapWhenFree(await visible(driver, byButton(name), name), name);

async function startSession(): Promise<number> {
  const attract = await visible(driver, By.css("[data-screen=screensaver]"), "the attract screen", 60_000);
  await sleep(800);
  const started = Date.now();
  await tapWhenFree(attract, "the attract screen");
  await questionTitle(driver, "Tell us about yourself");
  await settle(driver);
  return started;
}

/** The short route to a result: educator, space, a background, Next. */
async function walkToResult(): Promise<void> {
  await tapAnswer(driver, "Educator");
  await next(driver);
  await tapAnswer(driver, "Space");
  await next(driver);
  await questionTitle(driver, "Pick a look for your tour");
  await tapAnswer(driver, "Sunset");
  await button("Next");
  await visible(driver, By.css("[data-screen=result]"), "the result screen", 30_000);
  await sleep(1500);
}

const sessionEnded = (event: CollectedEvent) => event.name === "Session Ended";

/** The one "Session Ended" a session sends, after `since`; a second one within a moment fails. */
async function theSessionEnd(since: number): Promise<CollectedEvent> {
  const event = await collector.waitForEvent(sessionEnded, { since });
  await sleep(2500);   // longer than the library's flush interval: a duplicate would be here by now
  expect(collector.events().slice(since).filter(sessionEnded)).toHaveLength(1);
  return event;
}

beforeAll(async () => {
  collector = await startCollector(siteName);
  // The page is built when the rig starts: point its analytics at the collector.
  Object.assign(process.env, collector.buildSettings);
  rig = await startRig({ screen: { width: 1920, height: 1080 } });
  kiosk = await rig.launch({ name: "analytics" });
  driver = kiosk.driver;
  await waitForText(driver, "Log in to your tessarine account.", 180_000);
  await signIn(driver, operator);
  await pickWorkspace(driver, "Harbor Science Center");
  await pickFacility(driver, "Main Lobby");
  await pressDone(driver);
});
afterEach((context) => {
  if (context.task.result?.state === "fail") picture("failed");
});
afterAll(async () => {
  await kiosk?.quit();
  await rig?.stop();
  await collector?.stop();
});

describe("analytics events of the kiosk reach the collector", () => {
  test("a session that merely runs sends nothing", async () => {
    const since = collector.events().length;
    await startSession();
    await tapAnswer(driver, "Educator");
    await next(driver);
    await sleep(2500);
    expect(collector.events().slice(since)).toEqual([]);
    await button("End Session");
    await theSessionEnd(since);
  });

  // How a session ends, what the kiosk sends for it and where it goes.
  const ends: { name: string; method: string; status: string; walk: () => Promise<void>; end: () => Promise<void>; back: () => Promise<void> }[] = [
    {
      name: "End Session on a question",
      method: "early-button", status: "screensaver",
      walk: async () => {
        await tapAnswer(driver, "Engineer");
        await sleep(1000);
      },
      end: () => button("End Session"),
      back: async () => void (await visible(driver, By.css("[data-screen=screensaver]"), "the attract screen", 30_000)),
    },
    {
      name: "End Session on a result",
      method: "early-button", status: "screensaver",
      walk: walkToResult,
      end: () => button("End Session"),
      back: async () => void (await visible(driver, By.css("[data-screen=screensaver]"), "the attract screen", 30_000)),
    },
    {
      name: "the cog",
      method: "settings", status: "init",
      walk: async () => void (await sleep(1000)),
      end: () => button("Settings"),
      back: async () => {
        await pressDone(driver);
      },
    },
    {
      name: "the time-out dialog left unanswered",
      method: "timeout-auto", status: "screensaver",
      walk: async () => {
        // The dialog after 15 s, then 1.5 s open: long enough to be seen on a busy machine.
        await driver.executeScript("localStorage.setItem('veltrano-test-timer-scale', '0.05')");
        await tapAnswer(driver, "Family");   // a tap restarts the timers at their short lengths
      },
      end: async () => {
        try {
          await waitForText(driver, "Are you still there?", 40_000);
          await visible(driver, By.css("[data-screen=screensaver]"), "the attract screen after the time-out", 30_000);
        } finally {
          await driver.executeScript("localStorage.removeItem('veltrano-test-timer-scale')");
        }
      },
      back: async () => undefined,
    },
  ];

  test.each(ends)("$name sends \"Session Ended\" with $method", async ({ name, method, status, walk, end, back }) => {
    const since = collector.events().length;
    const started = await startSession();
    await walk();
    await end();
    const ended = Date.now();
    const event = await theSessionEnd(since);
    picture(name.replaceAll(" ", "-"));
    expect(event.properties).toMatchObject({ method, status, facility: siteName });
    const duration = Number(event.properties.duration);
    // Seconds since the tap that started it, as the page measured them.
    expect(duration).toBeGreaterThan(0.5);
    expect(duration).toBeLessThan((ended - started) / 1000 + 5);
    await back();
  });

  test("Back from a result sends \"Layout Back\" once; the feedback popover sends \"Feedback Opened\"", async () => {
    const since = collector.events().length;
    await startSession();
    await button("Feedback");
    const feedback = await collector.waitForEvent((event) => event.name === "Feedback Opened", { since });
    expect(feedback.properties).toMatchObject({ status: "active", facility: siteName });
    await button("Feedback");
    await walkToResult();
    const beforeBack = collector.events().length;
    await button("Back");
    await questionTitle(driver, "Pick a look for your tour");
    await collector.waitForEvent((event) => event.name === "Layout Back", { since: beforeBack });
    await sleep(2500);
    expect(collector.events().slice(beforeBack).map((event) => event.name)).toEqual(["Layout Back"]);
    await button("End Session");
    await theSessionEnd(beforeBack);
  });
});
