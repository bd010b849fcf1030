// Steps of a visitor on the footer in the real host, shared by the suites that use it: the feedback
// popover (opened by its button, closed by a tap elsewhere) and the layout shortcut's overlay.
import { By, type WebDriver } from "selenium-webdriver";
import { waitFor } from "./harness";
import { byButton, visible, waitForText } from "./steps";

const present = async (driver: WebDriver, css: string) => (await driver.findElements(By.css(css))).length > 0;

export const feedbackOpen = async (driver: WebDriver) =>
  (await driver.findElement(byButton("Feedback")).getAttribute("aria-expanded")) === "true";

/** The feedback button opens the popover with the code to scan. */
export async function openFeedback(driver: WebDriver): Promise<void> {
  await (await visible(driver, byButton("Feedback"), "the feedback button")).click();
  await waitForText(driver, "Scan with your device to provide feedback.");
  await waitFor("the popover to open", () => feedbackOpen(driver), 10_000);
}

/** A tap on `outside` (anything but the popover) closes the popover. */
export async function closeFeedbackBy(driver: WebDriver, outside: By, what: string): Promise<void> {
  await (await visible(driver, outside, what)).click();
  await waitFor("the popover to close", async () => !(await feedbackOpen(driver)), 10_000);
}

const shortcutOverlay = "[data-testid=shortcut-overlay]";

/** The shortcut button lays the template's layout over the screen (its text `layoutText` shows). */
export async function openShortcut(driver: WebDriver, layoutText: string): Promise<void> {
  await (await visible(driver, byButton("Shortcut"), "the shortcut button")).click();
  await visible(driver, By.css(shortcutOverlay), "the shortcut overlay");
  await waitForText(driver, layoutText);
}

/** The overlay's Done closes it. */
export async function closeShortcut(driver: WebDriver): Promise<void> {
  await (await visible(driver, byButton("Done"), "Done")).click();
  await waitFor("the overlay to go", async () => !(await present(driver, shortcutOverlay)), 10_000);
}

export const shortcutShown = (driver: WebDriver) => present(driver, shortcutOverlay);
