// The demo tour, walked through WebDriver in the kiosk that scripts/demo.sh started without a
// display: sign in as the demo operator, pick the facility, "Done", the attract screen, a question
// of each kind, the done panel, a result with media, End Session. A picture of the whole screen is
// saved at each step (DEMO_OUT), and their paths are written, one a line, to DEMO_OUT/tour.txt.
//   DEMO_HOST      the kiosk's executable (built with automation)
//   DEMO_PROFILE   the folder holding the kiosk's per-user folders (data, config, cache, state)
//   DEMO_OUT       where the pictures go
//   DISPLAY        the X server the kiosk runs on
//   LOCALCLOUD_DEMO_OPERATOR_PASSWORD   the operator's password (demo value operator-demo-pass)
import { appendFileSync, mkdirSync, writeFileSync } from "node:fs";
import { execFileSync } from "node:child_process";
import { join, resolve } from "node:path";
import { test } from "vitest";
import { By, type WebDriver, type WebElement } from "selenium-webdriver";
import { launchKiosk, makeProfile, waitFor, type Kiosk } from "../../tests/e2e/webdriver/harness";
import { byButton, isEnabled, pickFacility, pickWorkspace, pressDone, signIn, visible, waitForText, xpathLiteral } from "../../tests/e2e/webdriver/steps";

const required = (name: string) => {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set (the tour is started by scripts/demo.sh)`);
  return value;
};

const sleep = (ms: number) => new Promise((ok) => setTimeout(ok, ms));
const current = "//*[@data-screen='trait-selection']//*[@data-position='current']";
const answerOf = (text: string) => By.xpath(`${current}//*[(@role='button' or @role='option')][.//p[normalize-space(.)=${xpathLiteral(text)}]]`);
const questionTitle = (driver: WebDriver, title: string) =>
  visible(driver, By.xpath(`${current}//p[normalize-space(.)=${xpathLiteral(title)}]`), `the question "${title}"`);

/** Waits until the screen stands still: panels slide for half a second. */
async function settle(driver: WebDriver) {
  await sleep(200);
  await waitFor("the screen to stand still", async () =>
    (await driver.executeScript("return document.getAnimations().every((a) => a.playState !== 'running')")) === true, 20_000, 100);
  await sleep(300);
}

const nudgePaint = `const p = document.createElement("div");
p.style.cssText = "position:fixed;left:0;top:0;width:1px;height:1px;opacity:0.01;pointer-events:none";
document.documentElement.appendChild(p);
requestAnimationFrame(() => requestAnimationFrame(() => p.remove()));`;

/** A tap as a finger makes it; while this driver holds its answer until a paint, the page is made to paint. */
async function tap(element: WebElement, what: string) {
  const driver = element.getDriver();
  await waitFor(`${what} to be in view`, () => element.isDisplayed(), 20_000);
  let done = false;
  let failure: unknown;
  const tapping = driver.actions().move({ origin: element }).press().release().perform()
    .then(() => (done = true), (error: unknown) => (failure = error ?? "failed"));
  const end = Date.now() + 30_000;
  while (!done && failure === undefined && Date.now() < end) {
    await Promise.race([tapping, sleep(250)]);
    if (!done && failure === undefined) await driver.executeScript(nudgePaint).catch(() => undefined);
  }
  if (failure !== undefined) throw new Error(`the tap on ${what} failed: ${String(failure)}`);
  if (!done) throw new Error(`the tap on ${what} had no answer within 30 s`);
}

async function tapAnswer(driver: WebDriver, text: string) {
  await settle(driver);
  const answer = await visible(driver, answerOf(text), `the answer "${text}"`);
  // A long list holds answers below its fold: brought to the middle first, as a finger scrolls it.
  await driver.executeScript("arguments[0].scrollIntoView({ block: 'center' })", answer);
  await sleep(300);
  await tap(answer, `the answer "${text}"`);
}

async function next(driver: WebDriver) {
  const button = await visible(driver, byButton("Next"), "Next");
  await waitFor("Next to be enabled", () => isEnabled(button), 10_000);
  await tap(button, "Next");
  await settle(driver);
}

const listOpen = async (driver: WebDriver) => {
  for (const list of await driver.findElements(By.css("[data-scope=select][data-part=content]"))) if (await list.isDisplayed()) return true;
  return false;
};

/** Chooses `label` in the last drop-down of the panel, again if a tap went astray. */
async function choose(driver: WebDriver, label: string) {
  const item = By.xpath(`//*[@data-part='item'][normalize-space(.)=${xpathLiteral(label)}]`);
  const shown = By.xpath(`//*[@data-part='trigger'][normalize-space(.)=${xpathLiteral(label)}]`);
  for (let attempt = 0; attempt < 5; attempt++) {
    await settle(driver);
    if (!(await listOpen(driver))) {
      await tap(await visible(driver, By.xpath(`(//*[@data-part='input-trait'])[last()]//*[@data-part='trigger']`), "the last drop-down"), "the last drop-down");
    }
    const found = await visible(driver, item, `"${label}" in the list`, 5_000).catch(() => undefined);
    if (!found) continue;
    await tap(found, `"${label}" in the list`);
    const taken = await visible(driver, shown, `"${label}" as the choice`, 5_000).catch(() => undefined);
    await waitFor(`the list of "${label}" to close`, async () => !(await listOpen(driver)), 20_000, 200);
    if (taken) return;
  }
  throw new Error(`"${label}" could not be chosen`);
}

test("the demo tour", async () => {
  const exe = resolve(required("DEMO_HOST"));
  const out = resolve(required("DEMO_OUT"));
  const display = required("DISPLAY");
  const profile = makeProfile(resolve(required("DEMO_PROFILE")));
  const operator = { email: "operator@veltrano.test", password: process.env.LOCALCLOUD_DEMO_OPERATOR_PASSWORD || "operator-demo-pass" };
  mkdirSync(out, { recursive: true });
  const list = join(out, "tour.txt");
  writeFileSync(list, "");
  let step = 0;
  const picture = async (name: string) => {
    await sleep(800);
    const file = join(out, `${String(++step).padStart(2, "0")}-${name}.png`);
    execFileSync("import", ["-display", display, "-window", "root", file], { stdio: ["ignore", "ignore", "inherit"] });
    appendFileSync(list, `${file}\n`);
  };

  let kiosk: Kiosk | undefined;
  try {
    kiosk = await launchKiosk({ display: { display, width: 0, height: 0, stop: async () => {} }, profile, exe, name: "kiosk" });
    const driver = kiosk.driver;
    await waitForText(driver, "Log in to your tessarine account.", 180_000);
    await picture("sign-in");
    await signIn(driver, operator);
    await picture("settings");
    await pickWorkspace(driver, "Harbor Science Center");
    await pickFacility(driver, "Main Lobby");
    await picture("facility");
    await pressDone(driver);
    const attract = await visible(driver, By.css("[data-screen=screensaver]"), "the attract screen");
    await picture("attract-cover");
    await waitFor("the attract video to play", () => driver.executeScript<boolean>(
      "const v = document.querySelector('[data-testid=screensaver-video] video'); return !!v && v.currentTime > 0 && !v.paused"), 30_000, 200)
      .catch(() => undefined);
    await picture("attract-video");
    await tap(attract, "the attract screen");
    await questionTitle(driver, "Tell us about yourself");
    await tapAnswer(driver, "Engineer");
    await picture("question-grid-single");
    await next(driver);
    await questionTitle(driver, "What interests you?");
    await tapAnswer(driver, "Robotics");
    await tapAnswer(driver, "Energy");
    await picture("question-grid-multiple");
    await next(driver);
    await questionTitle(driver, "Where are you from?");
    await tapAnswer(driver, "Netherlands");
    await picture("question-list");
    await next(driver);
    await waitForText(driver, "How did you hear about us?");
    await choose(driver, "A friend");
    await waitForText(driver, "May we follow up by e-mail?");
    await choose(driver, "Yes");
    await waitForText(driver, "How likely are you to come back?");
    await choose(driver, "Maybe");
    await settle(driver);
    await picture("question-dropdowns");
    await next(driver);
    await questionTitle(driver, "Pick a look for your tour");
    await tapAnswer(driver, "Sunset");
    await picture("question-background");
    await tap(await visible(driver, byButton("Next"), "Next"), "Next");
    await waitForText(driver, "Generating Your Experience");
    await sleep(300);
    await picture("done-panel");
    await visible(driver, By.css("[data-screen=result]"), "the result screen", 30_000);
    await sleep(1500);
    await picture("result");
    await tap(await visible(driver, byButton("End Session"), "End Session"), "End Session");
    await visible(driver, By.css("[data-screen=screensaver]"), "the attract screen");
    await picture("session-ended");
  } finally {
    await kiosk?.quit();
  }
});
