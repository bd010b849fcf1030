// The question screen in the real host, driven over WebDriver at 1920 × 1080 and 1080 × 1920 on
// the demo template: every kind of question (grid single choice with learn-more, grid multiple
// choice, the list with its A-Z column, the three drop-downs, the background question), Next and
// Back along the first route to the done panel and the result screen. Pictures of the whole screen
// go to the output folder, to be looked at.
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { By, type WebDriver, type WebElement } from "selenium-webdriver";
import { operator, startRig, waitFor, xScreenshot, type Kiosk, type Rig } from "./harness";
import { byButton, isEnabled, pickFacility, pickWorkspace, pressDone, signIn, textOf, visible, waitForText, xpathLiteral } from "./steps";

const sleep = (ms: number) => new Promise((ok) => setTimeout(ok, ms));
/** The question on screen (the panel standing in the middle). */
const current = "//*[@data-screen='trait-selection']//*[@data-position='current']";
/** An answer of the question on screen, by the text it shows. */
const answerOf = (text: string) => By.xpath(`${current}//*[(@role='button' or @role='option')][.//p[normalize-space(.)=${xpathLiteral(text)}]]`);

/** Waits until the screen stands still: panels slide for half a second. */
async function settle(driver: WebDriver) {
  await sleep(200);
  await waitFor("the screen to stand still", async () =>
    (await driver.executeScript("return document.getAnimations().every((a) => a.playState !== 'running')")) === true, 20_000, 100);
  await sleep(300);
}

async function tapAnswer(driver: WebDriver, text: string) {
  await settle(driver);
  const answer = await visible(driver, answerOf(text), `the answer "${text}"`);
  await tapWhenFree(answer, `the answer "${text}"`);
}

async function next(driver: WebDriver) {
  const button = await visible(driver, byButton("Next"), "Next");
  await waitFor("Next to be enabled", () => isEnabled(button), 10_000);
  await tapWhenFree(button, "Next");
  await settle(driver);
}

const chosen = async (driver: WebDriver) =>
  (await driver.findElements(By.xpath(`${current}//*[@aria-pressed='true' or @aria-selected='true']`))).length;

async function questionTitle(driver: WebDriver, title: string): Promise<WebElement> {
  return visible(driver, By.xpath(`${current}//p[normalize-space(.)=${xpathLiteral(title)}]`), `the question "${title}"`);
}

/** Makes the page paint once (invisibly): this driver may hold a click's answer until the next paint. */
const nudgePaint = `const p = document.createElement("div");
p.style.cssText = "position:fixed;left:0;top:0;width:1px;height:1px;opacity:0.01;pointer-events:none";
document.documentElement.appendChild(p);
requestAnimationFrame(() => requestAnimationFrame(() => p.remove()));`;

/**
 * A tap on `element` as a finger makes it: the pointer moves to its middle, presses and lifts,
 * hitting whatever stands there. While the driver holds its answer, the page is made to paint.
 */
async function tapWhenFree(element: WebElement, what: string) {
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

const listOpen = async (driver: WebDriver) => {
  for (const list of await driver.findElements(By.css("[data-scope=select][data-part=content]"))) if (await list.isDisplayed()) return true;
  return false;
};

/** Chooses `label` in the last drop-down of the panel, again if a tap went astray. */
async function choose(driver: WebDriver, label: string) {
  const itemLocator = By.xpath(`//*[@data-part='item'][normalize-space(.)=${xpathLiteral(label)}]`);
  const shown = By.xpath(`//*[@data-part='trigger'][normalize-space(.)=${xpathLiteral(label)}]`);
  for (let attempt = 0; attempt < 5; attempt++) {
    await settle(driver);
    if (!(await listOpen(driver))) {
      const trigger = await visible(driver, By.xpath(`(//*[@data-part='input-trait'])[last()]//*[@data-part='trigger']`), "the last drop-down");
      await tapWhenFree(trigger, "the last drop-down");
    }
    const item = await visible(driver, itemLocator, `"${label}" in the list`, 5_000).catch(() => undefined);
    if (!item) continue;
    await tapWhenFree(item, `"${label}" in the list`);
    const taken = await visible(driver, shown, `"${label}" as the choice`, 5_000).catch(() => undefined);
    // The next row's drop-down comes where the list stood: wait for the list to go.
    await waitFor(`the list of "${label}" to close`, async () => !(await listOpen(driver)), 20_000, 200);
    if (taken) return;
  }
  throw new Error(`"${label}" could not be chosen`);
}

/** Both window shapes; QUESTIONS_SCREENS ("1920x1080", "1080x1920" or both, comma-separated) picks. */
const screens = (process.env.QUESTIONS_SCREENS ?? "1920x1080,1080x1920").split(",").map((text) => {
  const [width, height] = text.split("x").map(Number);
  return { width, height };
});

for (const screen of screens) {
  const size = `${screen.width}x${screen.height}`;
  describe(`the question screen in the real host at ${size}`, () => {
    let rig: Rig;
    let kiosk: Kiosk;
    let driver: WebDriver;
    const picture = (name: string) => xScreenshot(rig.display.display, `questions-${size}-${name}`);

    beforeAll(async () => {
      rig = await startRig({ screen });
      kiosk = await rig.launch({ name: `questions-${size}` });
      driver = kiosk.driver;
    });
    afterAll(async () => {
      await kiosk?.quit();
      await rig?.stop();
    });

    test("the operator leaves the settings and a tap on the attract screen starts a session", async () => {
      await waitForText(driver, "Log in to your tessarine account.", 180_000);
      await signIn(driver, operator);
      await pickWorkspace(driver, "Harbor Science Center");
      await pickFacility(driver, "Main Lobby");
      await pressDone(driver);
      const attract = await visible(driver, By.css("[data-screen=screensaver]"), "the attract screen");
      await sleep(1000);
      await tapWhenFree(attract, "the attract screen");
      await questionTitle(driver, "Tell us about yourself");
    });

    test("a grid question with learn-more: the description opens without choosing", async () => {
      await settle(driver);
      expect(await driver.findElements(byButton("Back"))).toHaveLength(0);
      expect(await isEnabled(await visible(driver, byButton("Next"), "Next"))).toBe(false);
      picture("1-grid-single");
      await tapWhenFree(await visible(driver, By.xpath(`${current}//*[@aria-label='About Engineer']`), "the information icon"), "the information icon");
      await waitForText(driver, "Deep dives into the labs.");
      await sleep(500);
      picture("2-learn-more");
      await tapWhenFree(await visible(driver, By.css("[data-part=title-bar] [aria-label=Close]"), "the dialog's close icon"), "the close icon");
      await sleep(800);
      picture("2b-learn-more-closed");
      await waitFor("the dialog to close", async () => {
        for (const element of await driver.findElements(By.css("[role=dialog]"))) if (await element.isDisplayed()) return false;
        return true;
      }, 10_000);
      expect(await chosen(driver)).toBe(0);
      await tapAnswer(driver, "Engineer");
      expect(await chosen(driver)).toBe(1);
    });

    test("a multiple-choice grid; Back and Next keep its answers", async () => {
      await next(driver);
      await questionTitle(driver, "What interests you?");
      await tapAnswer(driver, "Robotics");
      await tapAnswer(driver, "Energy");
      await tapWhenFree(await visible(driver, byButton("Back"), "Back"), "Back");
      await settle(driver);
      await questionTitle(driver, "Tell us about yourself");
      await next(driver);
      await questionTitle(driver, "What interests you?");
      expect(await chosen(driver)).toBe(2);
      picture("3-grid-multiple");
    });

    test("the list: a letter scrolls it on press", async () => {
      await next(driver);
      await questionTitle(driver, "Where are you from?");
      await settle(driver);
      const list = await driver.findElement(By.xpath(`${current}//*[@data-part='list-scroll']`));
      const letter = await driver.findElement(By.xpath(`${current}//*[@role='button'][@aria-label='M']`));
      await driver.actions().move({ origin: letter }).press().perform();
      const top = await waitFor("the list to scroll", async () => {
        const value = Number(await driver.executeScript("return arguments[0].scrollTop", list));
        return value > 0 && value;
      }, 10_000);
      await driver.actions().release().perform();
      expect(top).toBeGreaterThan(0);
      await tapAnswer(driver, "Netherlands");
      await waitFor("the answer to be marked", async () => (await chosen(driver)) === 1, 10_000);
      await sleep(600);
      picture("4-list");
    });

    test("three drop-downs stand in one panel", async () => {
      await next(driver);
      await waitForText(driver, "How did you hear about us?");
      picture("5-dropdown-first");
      await choose(driver, "A friend");
      await waitForText(driver, "May we follow up by e-mail?");
      await choose(driver, "Yes");
      await waitForText(driver, "How likely are you to come back?");
      await choose(driver, "Maybe");
      await settle(driver);
      expect((await driver.findElements(By.css("[data-part=input-trait]"))).length).toBe(3);
      picture("6-dropdowns-three");
    });

    test("the background question, then the done panel and the result", async () => {
      await next(driver);
      await questionTitle(driver, "Pick a look for your tour");
      picture("7-background-default");
      await tapAnswer(driver, "Sunset");
      await sleep(800);
      picture("8-background-sunset");
      await tapWhenFree(await visible(driver, byButton("Next"), "Next"), "Next");
      const done = await waitForText(driver, "Generating Your Experience");
      expect(await textOf(done)).toBe("Generating Your Experience");
      await sleep(1000);
      picture("9-done");
      await visible(driver, By.css("[data-screen=result]"), "the result screen", 30_000);
      await sleep(1500);
      picture("10-result");
    });
  });
}
