// The demo tour, walked through WebDriver in the kiosk that scripts/demo.sh started without a
// display: sign in as the demo operator, pick the facility, "Done", the attract screen, a question
// of each kind, the done panel, a result with media, End Session. A picture of the whole screen is
// saved at each step (DEMO_OUT), and their paths are written, one a line, to DEMO_OUT/tour.txt.
//   DEMO_HOST      the kiosk's executable (built with automation)
//   DEMO_PROFILE   the folder holding the kiosk's per-user folders (data, config, cache, state)
//   DEMO_OUT       where the pictures go
//   DISPLAY        the X server the kiosk runs on
//   LOCALCLOUD_DEMO_OPERATOR_PASSWORD   the operator's password (demo value operator-demo-pass)
import { appendFileSync, mkdirSync, writeFileSync } from "node:fs";
import { execFileSync } from "node:child_process";
import { join, resolve } from "node:path";
import { test } from "vitest";
import { By } from "selenium-webdriver";
import { launchKiosk, makeProfile, waitFor, type Kiosk } from "../../tests/e2e/webdriver/harness";
import { byButton, pickFacility, pickWorkspace, pressDone, signIn, visible, waitForText } from "../../tests/e2e/webdriver/steps";
import { choose, next, questionTitle, settle, tapAnswer, tapWhenFree as tap } from "../../tests/e2e/webdriver/visitorSteps";

const required = (name: string) => {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set (the tour is started by scripts/demo.sh)`);
  return value;
};

const sleep = (ms: number) => new Promise((ok) => setTimeout(ok, ms));

test("the demo tour", async () => {
  const exe = resolve(required("DEMO_HOST"));
  const out = resolve(required("DEMO_OUT"));
  const display = required("DISPLAY");
  const profile = makeProfile(resolve(required("DEMO_PROFILE")));
  const operator = { email: "operator@veltrano.test", password: process.env.LOCALCLOUD_DEMO_OPERATOR_PASSWORD || "operator-demo-pass" };
  mkdirSync(out, { recursive: true });
  const list = join(out, "tour.txt");
  writeFileSync(list, "");
  let step = 0;
  const picture = async (name: string) => {
    await sleep(800);
    const file = join(out, `${String(++step).padStart(2, "0")}-${name}.png`);
    execFileSync("import", ["-display", display, "-window", "root", file], { stdio: ["ignore", "ignore", "inherit"] });
    appendFileSync(list, `${file}\n`);
  };

  let kiosk: Kiosk | undefined;
  try {
    kiosk = await launchKiosk({ display: { display, width: 0, height: 0, stop: async () => {} }, profile, exe, name: "kiosk" });
    const driver = kiosk.driver;
    await waitForText(driver, "Log in to your tessarine account.", 180_000);
    await picture("sign-in");
    await signIn(driver, operator);
    await picture("settings");
    await pickWorkspace(driver, "Harbor Science Center");
    await pickFacility(driver, "Main Lobby");
    await picture("facility");
    await pressDone(driver);
    const attract = await visible(driver, By.css("[data-screen=screensaver]"), "the attract screen");
    await picture("attract-cover");
    await waitFor("the attract video to play", () => driver.executeScript<boolean>(
      "const v = document.querySelector('[data-testid=screensaver-video] video'); return !!v && v.currentTime > 0 && !v.paused"), 30_000, 200)
      .catch(() => undefined);
    await picture("attract-video");
    await tap(attract, "the attract screen");
    await questionTitle(driver, "Tell us about yourself");
    await tapAnswer(driver, "Engineer");
    await picture("question-grid-single");
    await next(driver);
    await questionTitle(driver, "What interests you?");
    await tapAnswer(driver, "Robotics");
    await tapAnswer(driver, "Energy");
    await picture("question-grid-multiple");
    await next(driver);
    await questionTitle(driver, "Where are you from?");
    await tapAnswer(driver, "Netherlands");
    await picture("question-list");
    await next(driver);
    await waitForText(driver, "How did you hear about us?");
    await choose(driver, "A friend");
    await waitForText(driver, "May we follow up by e-mail?");
    await choose(driver, "Yes");
    await waitForText(driver, "How likely are you to come back?");
    await choose(driver, "Maybe");
    await settle(driver);
    await picture("question-dropdowns");
    await next(driver);
    await questionTitle(driver, "Pick a look for your tour");
    await tapAnswer(driver, "Sunset");
    await picture("question-background");
    await tap(await visible(driver, byButton("Next"), "Next"), "Next");
    await waitForText(driver, "Generating Your Experience");
    await sleep(300);
    await picture("done-panel");
    await visible(driver, By.css("[data-screen=result]"), "the result screen", 30_000);
    await sleep(1500);
    await picture("result");
    await tap(await visible(driver, byButton("End Session"), "End Session"), "End Session");
    await visible(driver, By.css("[data-screen=screensaver]"), "the attract screen");
    await picture("session-ended");
  } finally {
    await kiosk?.quit();
  }
});
