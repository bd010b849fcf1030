// The result screen in the real host, driven over WebDriver at 1920 × 1080 and 1080 × 1920 on the
// demo template: the questions of the first route answered, the largest result drawn from the
// cached media, its action dialogs (a video that plays, a PDF paged, a carousel swiped), a tab
// changed, the tool window, Back to the last question and Next to the result again. Pictures of the
// whole screen go to the output folder, to be looked at.
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { By, type WebDriver } from "selenium-webdriver";
import { type Kiosk, type Rig, startRig, waitFor, windowShapes, xScreenshot } from "./harness";
import { leaveSettings, visible, waitForText } from "./steps";
import { choose, next, settle, tapAnswer } from "./visitorSteps";
import {
  changeTab, closeDialog, closeToolWindow, noDialog, openToolWindow, pagePdfDialog, playVideoDialog, resultNode as node,
  resultScreen as result, tapBeside, turnCarouselDialog,
} from "./resultSteps";

const sleep = (ms: number) => new Promise((ok) => setTimeout(ok, ms));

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
      // Every picture is a local file (the shell's loopback listener), loaded; the blurred background
      // is the page's own copy of the screen's picture.
      const pictures = (await driver.executeScript(`const view = document.querySelector("${result}");
        const images = [...view.querySelectorAll("img")].map((img) => [img.src, img.complete && img.naturalWidth > 0]);
        const backgrounds = [view, ...view.querySelectorAll("[style*=background-image]:not([data-part=result-blur])")]
          .map((el) => /url\\("?([^")]+)/.exec(el.style.backgroundImage)?.[1]).filter(Boolean).map((url) => [url, true]);
        return images.concat(backgrounds);`)) as [string, boolean][];
      const blurred = await waitFor("the blurred copy of the background", async () => (await driver.executeScript(
        `return document.querySelector("${result} [data-part=result-blur]")?.style.backgroundImage ?? ""`)) as string, 15_000);
      expect(blurred).toMatch(/^url\("blob:app:\/\/localhost\//);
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
      await playVideoDialog(driver, "1/2/8/13");
      picture("2-video-dialog");
      await tapBeside(driver);
      await noDialog(driver);
    });

    test("the PDF's dialog pages the document and closes by its icon", async () => {
      await pagePdfDialog(driver, "1/2/4");
      await sleep(1000);
      picture("3-pdf-dialog-page-2");
      await closeDialog(driver);
    });

    test("the carousel's dialog turns to the next page", async () => {
      await turnCarouselDialog(driver, "1/2/3");
      await sleep(1000);
      picture("4-carousel-next");
      await closeDialog(driver);
    });

    test("a tab changes, and the tool action shows the tool's window", async () => {
      await changeTab(driver, "Brochure");
      await sleep(800);
      picture("5-tab-changed");

      await openToolWindow(driver, { display: rig.display.display, pid: kiosk.hostPid! }, "1/2/5", "Harbor Quiz");
      await sleep(6000);
      picture("6-tool-window");
    });

    test("Back returns to the last question; Next leads to the result again", async () => {
      await closeToolWindow(driver, { display: rig.display.display, pid: kiosk.hostPid! });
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
