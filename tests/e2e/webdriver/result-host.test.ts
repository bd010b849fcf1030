// The result screen in the real host, driven over WebDriver at 1920 × 1080 and 1080 × 1920 on the
// demo template: the questions of the first route answered, the largest result drawn from the
// cached media, its action dialogs (a video that plays, a PDF paged, a carousel swiped), a tab
// changed, the tool window, Back to the last question and Next to the result again. Pictures of the
// whole screen go to the output folder, to be looked at.
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { By, Origin, type WebDriver } from "selenium-webdriver";
import { type Kiosk, type Rig, startRig, waitFor, windowShapes, xScreenshot } from "./harness";
import { handlesWhere, leaveSettings, visible, waitForText } from "./steps";
import { choose, next, settle, tapAnswer } from "./visitorSteps";

const sleep = (ms: number) => new Promise((ok) => setTimeout(ok, ms));
const result = "[data-screen=result]";
/** A node of the result by its key path (the layout keys from the entry down). */
const node = (keyPath: string) => By.css(`${result} [data-key-path='${keyPath}']`);

/** A tap on what `locator` finds, again while something still stands over it (a closing dialog, a list). */
async function tap(driver: WebDriver, locator: By, what: string) {
  const element = await visible(driver, locator, what);
  await waitFor(`${what} to take the tap`, async () => {
    try {
      await element.click();
      return true;
    } catch (error) {
      if ((error as Error).name !== "ElementClickInterceptedError") throw error;
      return false;
    }
  }, 15_000, 250);
}

/** The open dialog's content, once it shows. */
const dialog = (driver: WebDriver) => visible(driver, By.css("[data-scope=dialog][data-part=content]"), "the dialog", 30_000);

async function noDialog(driver: WebDriver) {
  await waitFor("the dialog to close", async () => {
    for (const element of await driver.findElements(By.css("[data-scope=dialog][data-part=content]"))) if (await element.isDisplayed()) return false;
    return true;
  }, 15_000);
}

/** A tap beside the layout area, outside any dialog: it closes a dialog without a title bar. */
async function tapBeside(driver: WebDriver) {
  await driver.actions().move({ x: 8, y: 400, origin: Origin.VIEWPORT }).click().perform();
}

/** Both window shapes; RESULT_SCREENS ("1920x1080", "1080x1920" or both, comma-separated) picks. */
const screens = windowShapes("RESULT_SCREENS");

for (const screen of screens) {
  const size = `${screen.width}x${screen.height}`;
  describe(`the result screen in the real host at ${size}`, () => {
    let rig: Rig;
    let kiosk: Kiosk;
    let driver: WebDriver;
    const picture = (name: string) => xScreenshot(rig.display.display, `result-${size}-${name}`);

    beforeAll(async () => {
      rig = await startRig({ screen });
      kiosk = await rig.launch({ name: `result-${size}` });
      driver = kiosk.driver;
    });
    afterAll(async () => {
      await kiosk?.quit();
      await rig?.stop();
    });

    test("the questions of the first route lead to the largest result, drawn from the cached media", async () => {
      const attract = await leaveSettings(driver);
      await sleep(1000);
      await attract.click();
      await tapAnswer(driver, "Student");
      await next(driver);
      await tapAnswer(driver, "Energy");
      await tapAnswer(driver, "Marine Life");
      await next(driver);
      await tapAnswer(driver, "Netherlands");
      await sleep(600);
      await next(driver);
      await waitForText(driver, "How did you hear about us?");
      await choose(driver, "A friend");
      await waitForText(driver, "May we follow up by e-mail?");
      await choose(driver, "Yes");
      await waitForText(driver, "How likely are you to come back?");
      await choose(driver, "Maybe");
      await next(driver);
      await tapAnswer(driver, "Sunset");
      await next(driver);
      await visible(driver, node("1"), "the result layout", 30_000);
      await settle(driver);
      await sleep(1500);
      picture("1-result");

      const kinds = (await driver.executeScript(
        `return [...document.querySelectorAll("${result} [data-layout]")].map((el) => el.dataset.layout)`)) as string[];
      expect(new Set(kinds)).toEqual(new Set(["flex", "greeting", "grid", "media", "text", "selected-trait", "trait", "tabs"]));
      // Every picture is a local file (the shell's loopback listener), loaded.
      const pictures = (await driver.executeScript(`const view = document.querySelector("${result}");
        const images = [...view.querySelectorAll("img")].map((img) => [img.src, img.complete && img.naturalWidth > 0]);
        const backgrounds = [view, ...view.querySelectorAll("[style*=background-image]")]
          .map((el) => /url\\("?([^")]+)/.exec(el.style.backgroundImage)?.[1]).filter(Boolean).map((url) => [url, true]);
        return images.concat(backgrounds);`)) as [string, boolean][];
      expect(pictures.length).toBeGreaterThanOrEqual(5);
      for (const [url, loaded] of pictures) {
        expect(url).toMatch(/^http:\/\/127\.0\.0\.1:\d+\//);
        expect(loaded).toBe(true);
      }
      // The student's card is there (its item requires the first role), the interests in the order chosen.
      expect(await driver.findElements(node("1/2/7"))).toHaveLength(1);
      const cards = (await driver.executeScript(`return [...document.querySelectorAll("${result} [data-key-path^='1/2/trait-']")]
        .map((el) => el.innerText.split("\\n")[0])`)) as string[];
      expect(cards).toEqual(["Energy", "Marine Life"]);
    });

    test("the video's dialog plays it at once; a tap beside it closes it", async () => {
      await tap(driver, node("1/2/8/13"), "the video node");
      const content = await dialog(driver);
      const video = await waitFor("the video to play", async () => {
        const [element] = await content.findElements(By.css("video"));
        if (!element) return undefined;
        const state = (await driver.executeScript("return [arguments[0].paused, arguments[0].currentTime]", element)) as [boolean, number];
        return !state[0] && state[1] > 0.5 && element;
      }, 90_000);
      expect(await content.findElements(By.css(".react-player__preview"))).toHaveLength(0);
      picture("2-video-dialog");
      const before = Number(await driver.executeScript("return arguments[0].currentTime", video));
      await sleep(1000);
      expect(Number(await driver.executeScript("return arguments[0].currentTime", video))).toBeGreaterThan(before);
      await tapBeside(driver);
      await noDialog(driver);
    });

    test("the PDF's dialog pages the document and closes by its icon", async () => {
      await tap(driver, node("1/2/4"), "the text with the brochure action");
      await dialog(driver);
      await waitForText(driver, "Page 1 of 3", 60_000);
      await (await visible(driver, By.css("[data-scope=dialog] [aria-label='Next Page']"), "Next Page")).click();
      await waitForText(driver, "Page 2 of 3", 30_000);
      await sleep(1000);
      picture("3-pdf-dialog-page-2");
      await (await visible(driver, By.css("[data-part=title-bar] [aria-label=Close]"), "the close icon")).click();
      await noDialog(driver);
    });

    // The swipe itself is a real pointer's (tests/e2e/result/shots.sh drags it with xdotool): this
    // driver's pointer actions do not move the carousel. Here its side button turns the page.
    test("the carousel's dialog turns to the next page", async () => {
      await tap(driver, node("1/2/3"), "the picture with the carousel action");
      const content = await dialog(driver);
      await sleep(1000);
      await tap(driver, By.css("[data-scope=dialog] [aria-label='Next slide']"), "the next-slide button");
      await waitFor("the second dot to be current", async () => {
        const dots = await content.findElements(By.css("[data-part=carousel-dot]"));
        return dots.length === 3 && (await dots[1].getAttribute("aria-current")) === "true";
      }, 15_000);
      await sleep(1000);
      picture("4-carousel-next");
      await tap(driver, By.css("[data-part=title-bar] [aria-label=Close]"), "the close icon");
      await noDialog(driver);
    });

    test("a tab changes, and the tool action shows the tool's window", async () => {
      const brochure = await visible(driver, By.xpath(`//*[@data-screen='result']//*[@role='tab'][normalize-space(.)='Brochure']`), "the Brochure tab");
      await brochure.click();
      await waitFor("the Brochure tab to be chosen", async () => (await brochure.getAttribute("aria-selected")) === "true", 10_000);
      await sleep(800);
      picture("5-tab-changed");

      const main = await driver.getWindowHandle();
      // The window is set up (hidden) when the node comes onto the screen; a tap shows it once it is ready.
      const tool = await waitFor("the tool page's handle", async () => {
        const found = await handlesWhere(driver, (url) => url.endsWith("/static/tool/index.html"));
        return found[0];
      }, 60_000);
      await tap(driver, node("1/2/5"), "the tool node");
      await driver.switchTo().window(tool.handle);
      await waitForText(driver, "Harbor Quiz", 60_000);
      await driver.switchTo().window(main);
      await sleep(6000);
      picture("6-tool-window");
    });

    test("Back returns to the last question; Next leads to the result again", async () => {
      // The first tap on the main window hides the tool window standing over it.
      await tapBeside(driver);
      await sleep(1000);
      await (await visible(driver, By.xpath(`//*[@data-screen='result']//button[normalize-space(.)='Back']`), "Back")).click();
      await waitForText(driver, "Pick a look for your tour", 30_000);
      await waitFor("the result screen to go", async () => (await driver.findElements(By.css(result))).length === 0, 15_000);
      await settle(driver);
      picture("7-back");
      await next(driver);
      await visible(driver, node("1"), "the result layout again", 30_000);
      await settle(driver);
      await sleep(1000);
      picture("8-result-again");
    });
  });
}
