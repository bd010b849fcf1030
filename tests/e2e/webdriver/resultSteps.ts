// Steps of a visitor on the result screen in the real host, shared by the suites that walk it: taps
// that wait for whatever still stands over their target, the action dialogs (a video that plays,
// a PDF paged, a carousel turned), a tab changed and the tool window shown and hidden again.
import { expect } from "vitest";
import { By, Origin, type WebDriver, type WebElement } from "selenium-webdriver";
import { waitFor, xWindowsOf } from "./harness";
import { handlesWhere, visible, waitForText } from "./steps";

const sleep = (ms: number) => new Promise((ok) => setTimeout(ok, ms));

export const resultScreen = "[data-screen=result]";
/** A node of the result by its key path (the layout keys from the entry down). */
export const resultNode = (keyPath: string) => By.css(`${resultScreen} [data-key-path='${keyPath}']`);

/** A tap on what `locator` finds, again while something still stands over it (a closing dialog, a list). */
export async function tap(driver: WebDriver, locator: By, what: string): Promise<void> {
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

const dialogContent = By.css("[data-scope=dialog][data-part=content]");

/** The open dialog's content, once it shows. */
export const dialog = (driver: WebDriver) => visible(driver, dialogContent, "the dialog", 30_000);

export async function noDialog(driver: WebDriver): Promise<void> {
  await waitFor("the dialog to close", async () => {
    for (const element of await driver.findElements(dialogContent)) if (await element.isDisplayed()) return false;
    return true;
  }, 15_000);
}

/** A tap beside the layout area, outside any dialog: it closes a dialog without a title bar. */
export async function tapBeside(driver: WebDriver): Promise<void> {
  await driver.actions().move({ x: 8, y: 400, origin: Origin.VIEWPORT }).click().perform();
}

/** The close icon of a dialog's title bar, then the dialog gone. */
export async function closeDialog(driver: WebDriver): Promise<void> {
  await tap(driver, By.css("[data-part=title-bar] [aria-label=Close]"), "the close icon");
  await noDialog(driver);
}

/**
 * A tap on the node at `keyPath` opens its video's dialog, which plays at once (no cover to tap
 * first) and keeps playing. Close it with `tapBeside` and `noDialog`.
 */
export async function playVideoDialog(driver: WebDriver, keyPath: string): Promise<WebElement> {
  await tap(driver, resultNode(keyPath), "the video node");
  const content = await dialog(driver);
  const video = await waitFor("the video to play", async () => {
    const [element] = await content.findElements(By.css("video"));
    if (!element) return undefined;
    const state = (await driver.executeScript("return [arguments[0].paused, arguments[0].currentTime]", element)) as [boolean, number];
    return !state[0] && state[1] > 0.5 && element;
  }, 90_000).catch(async (error: unknown) => {
    // Say where it stands: a stall (time stuck, data short) reads differently from a video never started.
    const state = await driver.executeScript(`const v = arguments[0].querySelector("video");
      return v && { paused: v.paused, currentTime: v.currentTime, readyState: v.readyState, networkState: v.networkState,
        buffered: [...Array(v.buffered.length).keys()].map((i) => [v.buffered.start(i), v.buffered.end(i)]),
        error: v.error && v.error.code, src: v.currentSrc }`, content).catch(() => undefined);
    throw new Error(`${String(error)}; the video: ${JSON.stringify(state)}`);
  });
  expect(await content.findElements(By.css(".react-player__preview"))).toHaveLength(0);
  const before = Number(await driver.executeScript("return arguments[0].currentTime", video));
  await waitFor("the video to go on playing", async () =>
    Number(await driver.executeScript("return arguments[0].currentTime", video)) > before + 0.5, 10_000, 200);
  return video;
}

/** A tap on the node at `keyPath` opens its PDF's dialog; Next Page turns to the second of three pages. */
export async function pagePdfDialog(driver: WebDriver, keyPath: string): Promise<void> {
  await tap(driver, resultNode(keyPath), "the node with the PDF action");
  await dialog(driver);
  await waitForText(driver, "Page 1 of 3", 60_000);
  await tap(driver, By.css("[data-scope=dialog] [aria-label='Next Page']"), "Next Page");
  await waitForText(driver, "Page 2 of 3", 30_000);
}

// The swipe itself is a real pointer's (tests/e2e/result/shots.sh drags it with xdotool): this
// driver's pointer actions do not move the carousel. Its side button turns the page here.
/** A tap on the node at `keyPath` opens its carousel's dialog; the next-slide button turns to the second of three. */
export async function turnCarouselDialog(driver: WebDriver, keyPath: string): Promise<void> {
  await tap(driver, resultNode(keyPath), "the node with the carousel action");
  const content = await dialog(driver);
  await sleep(1000);   // the dialog's opening animation: the button moves under the tap until it ends
  await tap(driver, By.css("[data-scope=dialog] [aria-label='Next slide']"), "the next-slide button");
  await waitFor("the second dot to be current", async () => {
    const dots = await content.findElements(By.css("[data-part=carousel-dot]"));
    return dots.length === 3 && (await dots[1].getAttribute("aria-current")) === "true";
  }, 15_000);
}

/** The result's tab named `name` is tapped and becomes the chosen one. */
export async function changeTab(driver: WebDriver, name: string): Promise<void> {
  const tab = await visible(driver, By.xpath(`//*[@data-screen='result']//*[@role='tab'][normalize-space(.)='${name}']`), `the ${name} tab`);
  await tab.click();
  await waitFor(`the ${name} tab to be chosen`, async () => (await tab.getAttribute("aria-selected")) === "true", 10_000);
}

/** How many top-level windows of the host stand shown on the screen. */
const shownWindows = (display: string, hostPid: number) => xWindowsOf(display, hostPid).length;

/**
 * A tap on the tool node at `keyPath` shows the tool's window over the kiosk (its page says
 * `toolText`); the driver is back on the kiosk's window afterwards.
 */
export async function openToolWindow(driver: WebDriver, host: { display: string; pid: number }, keyPath: string, toolText: string): Promise<void> {
  const main = await driver.getWindowHandle();
  // The window is set up (hidden) when the node comes onto the screen; a tap shows it once it is ready.
  const tool = await waitFor("the tool page's handle", async () => {
    const found = await handlesWhere(driver, (url) => url.endsWith("/static/tool/index.html"));
    return found[0];
  }, 60_000);
  const before = shownWindows(host.display, host.pid);
  await tap(driver, resultNode(keyPath), "the tool node");
  await driver.switchTo().window(tool.handle);
  try {
    await waitForText(driver, toolText, 60_000);
  } finally {
    await driver.switchTo().window(main);
  }
  await waitFor("the tool window to show", () => shownWindows(host.display, host.pid) > before, 30_000, 250);
}

/** The first tap on the kiosk's window hides the tool window standing over it. */
export async function closeToolWindow(driver: WebDriver, host: { display: string; pid: number }): Promise<void> {
  const before = shownWindows(host.display, host.pid);
  expect(before).toBeGreaterThan(1);
  await tapBeside(driver);
  await waitFor("the tool window to hide", () => shownWindows(host.display, host.pid) < before, 30_000, 250);
}
