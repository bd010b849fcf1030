// The question screen in the real host, driven over WebDriver at 1920 × 1080 and 1080 × 1920 on
// the demo template: every kind of question (grid single choice with learn-more, grid multiple
// choice, the list with its A-Z column, the three drop-downs, the background question), Next and
// Back along the first route to the done panel and the result screen. Pictures of the whole screen
// go to the output folder, to be looked at.
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { By, type WebDriver } from "selenium-webdriver";
import { type Kiosk, type Rig, startRig, waitFor, windowShapes, xScreenshot } from "./harness";
import { byButton, isEnabled, leaveSettings, textOf, visible, waitForText } from "./steps";
import { choose, currentPanel, next, questionTitle, settle, tapAnswer, tapWhenFree } from "./visitorSteps";

const sleep = (ms: number) => new Promise((ok) => setTimeout(ok, ms));
const current = currentPanel;

const chosen = async (driver: WebDriver) =>
  (await driver.findElements(By.xpath(`${current}//*[@aria-pressed='true' or @aria-selected='true']`))).length;

/** Both window shapes; QUESTIONS_SCREENS ("1920x1080", "1080x1920" or both, comma-separated) picks. */
const screens = windowShapes("QUESTIONS_SCREENS");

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
      const attract = await leaveSettings(driver);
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
