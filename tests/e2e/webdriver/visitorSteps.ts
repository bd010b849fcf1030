// What a visitor does on the question and result screens, as WebDriver steps: answers by their
// texts, Next and Back by their names, drop-downs by their labels.
import { By, Key, type WebDriver, type WebElement } from "selenium-webdriver";
import { waitFor } from "./harness";
import { byButton, isEnabled, visible, xpathLiteral } from "./steps";

const sleep = (ms: number) => new Promise((ok) => setTimeout(ok, ms));

/** The question on screen (the panel standing in the middle). */
export const currentPanel = "//*[@data-screen='trait-selection']//*[@data-position='current']";

/** An answer of the question on screen, by the text it shows. */
export const answerOf = (text: string) =>
  By.xpath(`${currentPanel}//*[(@role='button' or @role='option')][.//p[normalize-space(.)=${xpathLiteral(text)}]]`);

/** Waits until the screen stands still: panels slide for half a second. */
export async function settle(driver: WebDriver): Promise<void> {
  await sleep(200);
  await waitFor("the screen to stand still", async () =>
    (await driver.executeScript("return document.getAnimations().every((a) => a.playState !== 'running')")) === true, 20_000, 100);
  await sleep(300);
}

export async function questionTitle(driver: WebDriver, title: string): Promise<WebElement> {
  return visible(driver, By.xpath(`${currentPanel}//p[normalize-space(.)=${xpathLiteral(title)}]`), `the question "${title}"`);
}

export async function tapAnswer(driver: WebDriver, text: string): Promise<void> {
  await settle(driver);
  const answer = await visible(driver, answerOf(text), `the answer "${text}"`);
  // A row further down a list is scrolled to first, as a finger would.
  await driver.executeScript("arguments[0].scrollIntoView({ block: 'nearest' })", answer);
  await settle(driver);
  await tapWhenFree(answer, `the answer "${text}"`);
}

export async function next(driver: WebDriver): Promise<void> {
  const button = await visible(driver, byButton("Next"), "Next");
  await waitFor("Next to be enabled", () => isEnabled(button), 10_000);
  await tapWhenFree(button, "Next");
  await settle(driver);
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
export async function tapWhenFree(element: WebElement, what: string): Promise<void> {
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

/** Waits until `element` stays where it is for a moment: the drop-down panel re-centres as rows come. */
async function standingStill(element: WebElement, what: string): Promise<void> {
  const where = async () => JSON.stringify(await element.getRect());
  let last = await where();
  await waitFor(`${what} to stand still`, async () => {
    await sleep(300);
    const now = await where();
    const still = now === last;
    last = now;
    return still;
  }, 15_000, 0);
}

const listOpen = async (driver: WebDriver) => {
  for (const list of await driver.findElements(By.css("[data-scope=select][data-part=content]"))) if (await list.isDisplayed()) return true;
  return false;
};

/** What the drop-downs show and which lists stand where, for a failure's message. */
const dropDownState = (driver: WebDriver) => driver.executeScript<string>(`return JSON.stringify({
  shown: [...document.querySelectorAll("[data-part=input-trait] [data-part=trigger]")].map((t) => t.textContent),
  lists: [...document.querySelectorAll("[data-scope=select][data-part=content]")]
    .map((c) => [c.dataset.state, c.hidden, Math.round(c.getBoundingClientRect().top)]),
  focus: document.activeElement?.id,
})`);

/** Chooses `label` in the last drop-down of the drop-down panel, again if a tap went astray. */
export async function choose(driver: WebDriver, label: string): Promise<void> {
  const itemLocator = By.xpath(`//*[@data-part='item'][normalize-space(.)=${xpathLiteral(label)}]`);
  const taken = By.xpath(`//*[@data-part='trigger'][normalize-space(.)=${xpathLiteral(label)}]`);
  const missed: string[] = [];
  for (let attempt = 0; attempt < 5; attempt++) {
    if (attempt > 0) missed.push(await dropDownState(driver));
    await settle(driver);
    if (!(await listOpen(driver))) {
      const trigger = await visible(driver, By.xpath(`(//*[@data-part='input-trait'])[last()]//*[@data-part='trigger']`), "the last drop-down");
      await standingStill(trigger, "the last drop-down");
      await tapWhenFree(trigger, "the last drop-down");
    }
    const item = await visible(driver, itemLocator, `"${label}" in the list`, 5_000).catch(() => undefined);
    if (!item) {
      // Another drop-down's list opened (the tap came before the new row stood): close it, try again.
      await driver.actions().sendKeys(Key.ESCAPE).perform().catch(() => undefined);
      await waitFor("the wrong list to close", async () => !(await listOpen(driver)), 10_000, 200).catch(() => undefined);
      continue;
    }
    await tapWhenFree(item, `"${label}" in the list`);
    const chosen = await visible(driver, taken, `"${label}" as the choice`, 5_000).catch(() => undefined);
    // The next row's drop-down comes where the list stood: wait for the list to go.
    await waitFor(`the list of "${label}" to close`, async () => !(await listOpen(driver)), 20_000, 200);
    if (chosen) return;
  }
  throw new Error(`"${label}" could not be chosen; the drop-downs after each try: ${missed.join(" | ")}`);
}
