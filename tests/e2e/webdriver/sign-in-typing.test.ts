// Typing on the sign-in screen of the real host at 30 ms a key, with real key presses of the X
// server (not WebDriver's own key events): every key must land in the field it was typed into,
// and the operator must get in at the first attempt.
import { execFileSync } from "node:child_process";
import { By } from "selenium-webdriver";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { centreOnScreen, operator, startRig, waitFor, type Kiosk, type Rig } from "./harness";
import { visible, waitForText } from "./steps";

let rig: Rig;
let kiosk: Kiosk;

beforeAll(async () => {
  rig = await startRig();
  kiosk = await rig.launch({ name: "sign-in-typing" });
});

afterAll(async () => {
  await kiosk?.quit();
  await rig?.stop();
});

/** Real key presses, `delayMs` apart. */
function xType(text: string, delayMs: number) {
  execFileSync("xdotool", ["type", "--delay", String(delayMs), text], {
    env: { ...process.env, DISPLAY: rig.display.display }, stdio: ["ignore", "ignore", "inherit"],
  });
}
function xTapAt(point: { x: number; y: number }) {
  execFileSync("xdotool", ["mousemove", String(Math.round(point.x)), String(Math.round(point.y)), "click", "1"], {
    env: { ...process.env, DISPLAY: rig.display.display }, stdio: ["ignore", "ignore", "inherit"],
  });
}

describe("the sign-in screen under fast typing", () => {
  test("both fields typed at 30 ms a key hold every key, and Enter signs in", async () => {
    const { driver } = kiosk;
    await waitForText(driver, "Log in to your tessarine account.", 180_000);
    // The card's entrance is short; the drifting pictures keep moving while the keys arrive.
    await driver.sleep(1500);
    const email = await visible(driver, By.css("input[type=email]"), "the e-mail field");
    const password = await visible(driver, By.css("input[type=password]"), "the password field");
    // The keys are all sent when xdotool returns; the page may still be working through them.
    const holds = async (field: typeof email, text: string) => {
      await waitFor(`the field to hold ${JSON.stringify(text)}`, async () => (await field.getAttribute("value")) === text, 10_000).catch(() => undefined);
      return field.getAttribute("value");
    };
    xTapAt(await centreOnScreen(driver, email));
    xType(operator.email, 30);
    expect(await holds(email, operator.email)).toBe(operator.email);
    xTapAt(await centreOnScreen(driver, password));
    xType(operator.password, 30);
    expect(await holds(password, operator.password)).toBe(operator.password);
    execFileSync("xdotool", ["key", "Return"], { env: { ...process.env, DISPLAY: rig.display.display } });
    await waitForText(driver, "Manage Visitor", 60_000);
  });
});
