// The kiosk in the real host, driven over WebDriver: the operator's first screens by what they
// show, the page under test being the kiosk's own, and pictures of the web view and of the screen.
import { readFileSync } from "node:fs";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { operator, screenshot, startRig, xScreenshot, type Kiosk, type Rig } from "./harness";
import { byButton, pickFacility, pickWorkspace, pressDone, signIn, waitForText } from "./steps";

/** Width and height of a PNG file, from its header. */
function pngSize(file: string): { width: number; height: number } {
  const bytes = readFileSync(file);
  expect(bytes.subarray(1, 4).toString()).toBe("PNG");
  return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
}

let rig: Rig;
let kiosk: Kiosk;

beforeAll(async () => {
  rig = await startRig();
  kiosk = await rig.launch({ name: "operator" });
});

afterAll(async () => {
  await kiosk?.quit();
  await rig?.stop();
});

// One kiosk, step after step (the file runs in order).
describe("the operator's first screens over WebDriver", () => {
  test("the session drives the kiosk's own page: its origin, its bridge, its window", async () => {
    const { driver } = kiosk;
    expect(await driver.getCurrentUrl()).toMatch(/^app:\/\/localhost\//);
    const seen = (await driver.executeScript(
      "return { origin: location.origin, bridge: typeof window.__VELTRANO__, webdriver: navigator.webdriver }",
    )) as Record<string, unknown>;
    expect(seen).toEqual({ origin: "app://localhost", bridge: "object", webdriver: true });
    // The host's own calls answer on the page under test.
    const version = await driver.executeAsyncScript(
      "const done = arguments[arguments.length - 1]; window.__VELTRANO__.invoke('app.version', {}).then(done, (e) => done('failed: ' + e));",
    );
    expect(version).toBe("1.4.1");
    expect(await driver.getAllWindowHandles()).toHaveLength(1);
  });

  test("signs in by typing, picks the workspace and facility by name and presses Done", async () => {
    const { driver } = kiosk;
    await waitForText(driver, "Log in to your tessarine account.", 180_000);
    await screenshot(driver, "operator-1-sign-in");
    await signIn(driver, operator);
    await waitForText(driver, "Manage Visitor");
    await pickWorkspace(driver, "Harbor Science Center");
    await pickFacility(driver, "Main Lobby");
    await screenshot(driver, "operator-2-settings");
    xScreenshot(rig.display.display, "operator-2-settings-screen");
    await pressDone(driver);
    expect(await driver.findElements(byButton("Done"))).toHaveLength(0);
  });

  test("takes a WebDriver picture of the web view and an X picture of the whole screen", async () => {
    const { driver } = kiosk;
    const view = await screenshot(driver, "operator-3-after-done");
    const screen = xScreenshot(rig.display.display, "operator-3-after-done-screen");
    // The main window fills the screen, so both pictures are the screen's size.
    const inner = (await driver.executeScript("return [innerWidth, innerHeight]")) as number[];
    expect(pngSize(view)).toEqual({ width: inner[0], height: inner[1] });
    expect(pngSize(screen)).toEqual({ width: rig.display.width, height: rig.display.height });
  });
});
