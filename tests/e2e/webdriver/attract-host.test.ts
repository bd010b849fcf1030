// The attract screen, the customer logo, the footer and the layout shortcut in the real host,
// driven over WebDriver at 1920 × 1080 and 1080 × 1920 on the demo: what the page holds at each
// step, the video's timing and size, the End Session highlight with shortened timers. The
// operator's kiosk has the facility "Main Lobby"; the administrator's runs the template "Discovery
// Tour" without one. (The analytics events these steps send are checked against a loopback
// collector by tests/e2e/attract/run.sh: under automation the analytics library sends nothing.)
// Pictures of the whole screen go to the output folder, to be looked at.
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { By, type WebDriver } from "selenium-webdriver";
import { admin, type Kiosk, type Rig, startRig, waitFor, windowShapes, xScreenshot } from "./harness";
import { byButton, pickDemoFacility, pickFromMenu, pickWorkspace, pressDone, signIn, visible, waitForText, xpathLiteral } from "./steps";
import { closeFeedbackBy, closeShortcut, openFeedback, openShortcut, shortcutShown } from "./footerSteps";

const sleep = (ms: number) => new Promise((ok) => setTimeout(ok, ms));

const present = async (driver: WebDriver, css: string) => (await driver.findElements(By.css(css))).length > 0;
const videoPlaying = (driver: WebDriver) => driver.executeScript<boolean>(
  "const v = document.querySelector('[data-testid=screensaver-video] video'); return !!v && v.currentTime > 0 && !v.paused && v.muted && v.loop");
const highlighted = async (driver: WebDriver) => (await driver.findElement(byButton("End Session")).getAttribute("data-highlighted")) !== null;

/** Done, then the cover for about 5 s, then the muted loop over it, as large as the window allows. */
async function coverThenVideo(driver: WebDriver, picture: (name: string) => void) {
  await pressDone(driver);
  await visible(driver, By.css("[data-testid=screensaver]"), "the attract screen");
  const shown = Date.now();
  await sleep(1000);
  picture("cover");
  expect(await present(driver, "[data-testid=screensaver-video]")).toBe(false);
  await waitFor("the video to play", () => videoPlaying(driver), 30_000, 200);
  // The test sees the screen a moment after it is drawn (a busy machine: a few hundred ms).
  expect(Date.now() - shown).toBeGreaterThanOrEqual(4000);
  const fit = await driver.executeScript<{ w: number; h: number; x: number; y: number; W: number; H: number }>(`
    const r = document.querySelector('[data-testid=screensaver-video] video').getBoundingClientRect();
    return { w: r.width, h: r.height, x: r.x, y: r.y, W: innerWidth, H: innerHeight };`);
  // Whole width or whole height, centred on the black box.
  expect(Math.abs(fit.w - fit.W) < 1 || Math.abs(fit.h - fit.H) < 1).toBe(true);
  expect(Math.abs(fit.x + fit.w / 2 - fit.W / 2)).toBeLessThan(1);
  expect(Math.abs(fit.y + fit.h / 2 - fit.H / 2)).toBeLessThan(1);
  await sleep(1000);
  picture("video");
}

async function tapAttract(driver: WebDriver) {
  const attract = await visible(driver, By.css("[data-screen=screensaver]"), "the attract screen");
  await attract.click();
  await waitForText(driver, "Tell us about yourself");
  await sleep(800);
}

/** Both window shapes; ATTRACT_SCREENS ("1920x1080", "1080x1920" or both, comma-separated) picks. */
const screens = windowShapes("ATTRACT_SCREENS");

for (const screen of screens) {
  const size = `${screen.width}x${screen.height}`;
  describe(`the attract screen and the footer in the real host at ${size}`, () => {
    let rig: Rig;
    let kiosk: Kiosk;
    let driver: WebDriver;
    const picture = (name: string) => xScreenshot(rig.display.display, `attract-${size}-${name}`);

    beforeAll(async () => {
      rig = await startRig({ screen });
      kiosk = await rig.launch({ name: `attract-${size}` });
      driver = kiosk.driver;
    });
    afterAll(async () => {
      await kiosk?.quit();
      await rig?.stop();
    });

    test("with a facility: after Done the greeting, no logo, the cover, then the video", async () => {
      await pickDemoFacility(driver);
      await coverThenVideo(driver, (name) => picture(`facility-${name}`));
      await waitForText(driver, "Northwind Robotics");
      await waitForText(driver, "Ada Park, Luis Romero, Mei Tanaka");
      expect(await present(driver, "[data-testid=customer-logo]")).toBe(false);
      expect(await present(driver, "[data-testid=animated-hand]")).toBe(false);
    });

    test("a tap starts a session on the first question; the feedback code opens and a tap outside closes it", async () => {
      await tapAttract(driver);
      await visible(driver, By.css("[data-testid=customer-logo]"), "the logo");
      await openFeedback(driver);
      await sleep(500);
      picture("feedback");
      // A tap outside closes it.
      await closeFeedbackBy(driver, byParagraph("Tell us about yourself"), "the question");
    });

    test("End Session keeps its look on the first question once idle and turns primary on the second", async () => {
      // Idle after 0.3 s; the time-out dialog would come after 3 s, so each look is taken at once.
      await driver.executeScript("localStorage.setItem('veltrano-test-timer-scale', '0.01')");
      await (await visible(driver, byParagraph("Tell us about yourself"), "the question")).click();
      await sleep(1000);
      expect(await highlighted(driver)).toBe(false);
      const answer = await visible(driver, By.xpath(`//*[@data-position='current']//*[@role='button'][.//p[normalize-space(.)=${xpathLiteral("Engineer")}]]`), "Engineer");
      await answer.click();
      await (await visible(driver, byButton("Next"), "Next")).click();
      await waitForText(driver, "What interests you?");
      await waitFor("End Session to turn primary", () => highlighted(driver), 2_000, 100);
      await sleep(600); // the button's colour change
      const look = await driver.executeScript<{ color: string }>(
        "const b = [...document.querySelectorAll('button')].find((e) => e.textContent.trim() === 'End Session'); return { color: getComputedStyle(b).color }");
      picture("end-session-primary");
      await driver.executeScript("localStorage.removeItem('veltrano-test-timer-scale')");
      await (await visible(driver, byParagraph("What interests you?"), "the question")).click();
      const channels = look.color.match(/\d+/g)!.slice(0, 3).map(Number);
      expect(Math.max(...channels)).toBeLessThan(40);
      await waitFor("End Session to go back to its look", async () => !(await highlighted(driver)), 5_000, 100);
    });

    test("the shortcut shows the template's layout over the screen; Done closes it", async () => {
      await openShortcut(driver, "Highlights");
      await sleep(800);
      picture("shortcut");
      await closeShortcut(driver);
    });

    test("End Session returns to the attract screen, cover first, the shortcut off", async () => {
      await (await visible(driver, byButton("End Session"), "End Session")).click();
      await visible(driver, By.css("[data-testid=screensaver]"), "the attract screen");
      await sleep(1000);
      expect(await present(driver, "[data-testid=screensaver-video]")).toBe(false);
      expect(await shortcutShown(driver)).toBe(false);
      picture("ended");
    });

    test("the cog ends the session into the settings screen", async () => {
      await tapAttract(driver);
      await (await visible(driver, byButton("Settings"), "the cog")).click();
      await waitForText(driver, "Done");
      picture("settings");
    });

    test("without a facility: the title, the subtitle, the help line with the hand, and the logo", async () => {
      await kiosk.quit();
      kiosk = await rig.launch({ name: `attract-${size}-admin` });
      driver = kiosk.driver;
      await waitForText(driver, "Log in to your tessarine account.", 180_000);
      await signIn(driver, admin);
      await pickWorkspace(driver, "Harbor Science Center");
      await (await visible(driver, byButton("Standalone"), "the Standalone source")).click();
      await pickFromMenu(driver, "Template", "Discovery Tour");
      await coverThenVideo(driver, (name) => picture(`no-facility-${name}`));
      await waitForText(driver, "Explore the Harbor");
      await waitForText(driver, "A tour made just for you");
      await waitForText(driver, "Tap anywhere to begin");
      await visible(driver, By.css("[data-testid=customer-logo]"), "the logo");
      expect(await present(driver, "[data-testid=animated-hand] [data-part=hand] svg")).toBe(true);
    });
  });
}

/** A paragraph whose text is exactly `text`. */
function byParagraph(text: string) {
  return By.xpath(`//p[normalize-space(.)=${xpathLiteral(text)}]`);
}
