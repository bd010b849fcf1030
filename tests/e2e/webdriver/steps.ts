// What an operator does on the kiosk's first screens, as WebDriver steps: finding things by what
// the screen shows (labels, names, button texts), never by screen coordinates.
import { By, type WebDriver, type WebElement } from "selenium-webdriver";
import { operator, waitFor } from "./harness";

/** `text` as an XPath string literal, whatever quotes it holds. */
export function xpathLiteral(text: string): string {
  if (!text.includes("'")) return `'${text}'`;
  if (!text.includes('"')) return `"${text}"`;
  return `concat(${text.split("'").map((part) => `'${part}'`).join(`, "'", `)})`;
}

/** The first displayed element that `locator` finds, once there is one. */
export async function visible(driver: WebDriver, locator: By, what: string, timeoutMs = 120_000): Promise<WebElement> {
  return waitFor(what, async () => {
    for (const element of await driver.findElements(locator)) if (await element.isDisplayed()) return element;
    return undefined;
  }, timeoutMs);
}

/**
 * The text an element shows, as the page's innerText gives it. (This driver's Get Element Text
 * answers "" for the settings screen's texts, so it is not used.)
 */
export async function textOf(element: WebElement): Promise<string> {
  return String(await element.getDriver().executeScript("return arguments[0].innerText", element)).trim();
}

/** A displayed element whose own text is exactly `text` (spaces trimmed). */
export const byText = (text: string, tag = "*") => By.xpath(`//${tag}[normalize-space(.)=${xpathLiteral(text)} and not(*[normalize-space(.)=${xpathLiteral(text)}])]`);

/** A button by its text or its accessible label. */
export const byButton = (name: string) =>
  By.xpath(`//button[normalize-space(.)=${xpathLiteral(name)} or @aria-label=${xpathLiteral(name)}]`);

export async function waitForText(driver: WebDriver, text: string, timeoutMs = 120_000): Promise<WebElement> {
  return visible(driver, byText(text), `the text "${text}"`, timeoutMs);
}

/**
 * Types into a field as a person would: a tap on it, then the keys, over whatever it held (it is
 * selected first, so typing replaces it; a chord with Control is not used: it can leave the key
 * held in this driver).
 */
export async function typeInto(field: WebElement, text: string): Promise<void> {
  await field.click();
  if (await field.getAttribute("value")) await field.getDriver().executeScript("arguments[0].select()", field);
  await field.sendKeys(text);
}

/** Signs in on the sign-in screen by typing; resolves once the settings screen shows. */
export async function signIn(driver: WebDriver, account: { email: string; password: string }, timeoutMs = 180_000): Promise<void> {
  const email = await visible(driver, By.css("input[type=email]"), "the e-mail field", timeoutMs);
  await typeInto(email, account.email);
  const password = await visible(driver, By.css("input[type=password]"), "the password field");
  await typeInto(password, account.password);
  // Typing can land while the form still settles: check what the fields hold before going on.
  await waitFor("the typed e-mail and password", async () =>
    (await email.getAttribute("value")) === account.email && (await password.getAttribute("value")) === account.password, 10_000);
  const logIn = await visible(driver, byButton("Log in"), "the Log in button");
  await waitFor("Log in to be enabled", () => isEnabled(logIn), 10_000);
  await logIn.click();
  await waitForText(driver, "Done", timeoutMs);
}

/**
 * What stands under the label `label` on the settings screen: the picker's button, or the text of
 * a read-only field (one workspace only, or offline).
 */
export const pickerField = (label: string) =>
  By.xpath(`(//p[normalize-space(.)=${xpathLiteral(label)}]/following::*[self::button or self::p])[1]`);

/**
 * Chooses `name` in the picker labelled `label` (for example "Workspace", "Facility"): nothing
 * when it is the choice already (or the read-only field shows it), else opens the list and taps
 * the item of that name.
 */
export async function pickFromMenu(driver: WebDriver, label: string, name: string, timeoutMs = 120_000): Promise<void> {
  const field = await waitFor(`the ${label} picker, or "${name}" as its fixed value`, async () => {
    const found = await driver.findElement(pickerField(label));
    if ((await found.getTagName()).toLowerCase() === "button") return (await isEnabled(found)) && found;
    return (await textOf(found)) === name && found;
  }, timeoutMs);
  if ((await field.getTagName()).toLowerCase() !== "button" || (await textOf(field)) === name) return;
  await field.click();
  const item = await visible(driver, By.xpath(`//*[@role='menuitem'][normalize-space(.)=${xpathLiteral(name)}]`),
    `"${name}" in the ${label} list`, 30_000);
  await item.click();
  await waitFor(`"${name}" as the ${label}`, async () => (await textOf(field)) === name, 30_000);
}

export const pickWorkspace = (driver: WebDriver, name: string) => pickFromMenu(driver, "Workspace", name);
export const pickFacility = (driver: WebDriver, name: string) => pickFromMenu(driver, "Facility", name);

/** Whether a control can be used: the page's own `disabled` (this driver's answer lags behind it). */
export async function isEnabled(element: WebElement): Promise<boolean> {
  return !(await element.getDriver().executeScript("return arguments[0].disabled === true", element));
}

/** The settings screen's "Done" once it is enabled (loading has finished). */
export async function doneWhenEnabled(driver: WebDriver, timeoutMs = 300_000): Promise<WebElement> {
  return waitFor("Done to be enabled (loading finished)", async () => {
    for (const done of await driver.findElements(byButton("Done"))) if (await isEnabled(done)) return done;
    return undefined;
  }, timeoutMs, 500);
}

/** Waits for "Done" to be enabled (loading has finished), presses it and waits for it to go. */
export async function pressDone(driver: WebDriver, timeoutMs = 300_000): Promise<void> {
  const done = await doneWhenEnabled(driver, timeoutMs);
  await done.click();
  await waitFor("the settings screen to go", async () => (await driver.findElements(byButton("Done"))).length === 0, 60_000);
}

/** The window handles whose page address satisfies `match`, with the addresses. */
export async function handlesWhere(driver: WebDriver, match: (url: string) => boolean): Promise<{ handle: string; url: string }[]> {
  const current = await driver.getWindowHandle().catch(() => undefined);
  const found: { handle: string; url: string }[] = [];
  for (const handle of await driver.getAllWindowHandles()) {
    await driver.switchTo().window(handle);
    const url = await driver.getCurrentUrl();
    if (match(url)) found.push({ handle, url });
  }
  if (current) await driver.switchTo().window(current);
  return found;
}

/** The demo content's workspace and facility, where the visitor suites run. */
export const demoPlace = { workspace: "Harbor Science Center", facility: "Main Lobby" } as const;

/** From a fresh start to the settings screen with the demo facility chosen: signed in, workspace and facility picked. */
export async function pickDemoFacility(driver: WebDriver, account: { email: string; password: string } = operator): Promise<void> {
  await waitForText(driver, "Log in to your tessarine account.", 180_000);
  await signIn(driver, account);
  await pickWorkspace(driver, demoPlace.workspace);
  await pickFacility(driver, demoPlace.facility);
}

/** From a fresh start to the attract screen: the demo facility chosen and "Done" pressed. */
export async function leaveSettings(driver: WebDriver, account: { email: string; password: string } = operator): Promise<WebElement> {
  await pickDemoFacility(driver, account);
  await pressDone(driver);
  return visible(driver, By.css("[data-screen=screensaver]"), "the attract screen");
}
