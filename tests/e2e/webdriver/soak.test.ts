// Visitor sessions in a row in the real host over WebDriver, on the demo: the kiosk is signed in
// once, then SOAK_SESSIONS sessions (default 100; `make soak` runs 1000) alternate three routes:
// an answer and End Session; two questions and End Session; a tap and the inactivity timers
// (shortened through the test timer setting) ending the session. Every SOAK_EVERY sessions (50) the
// host's UI process and its web content process are sampled (RSS and PSS, the lowest of
// SOAK_READINGS readings a second apart, on the attract screen once its video plays). In a run of
// more than 100 sessions RSS may not grow by more than 5 % from the sample after the first 100
// sessions to the last one (the first 100 warm the page up); every run checks that each session
// comes back to the attract screen in the same two processes, that each session's "Session Ended"
// reaches a loopback analytics collector, with the way the route ended it, and that the page logs
// no console error. The curve is printed and kept as soak-memory.csv in the output folder.
import { readFileSync, writeFileSync, mkdirSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { By, type WebDriver } from "selenium-webdriver";
import { startCollector, type Collector } from "./collector";
import { operator, outDir, processTree, startRig, waitFor, xScreenshot, type Kiosk, type Rig } from "./harness";
import { byButton, pickFacility, pickWorkspace, pressDone, signIn, visible, waitForText } from "./steps";
import { next, questionTitle, tapAnswer, tapWhenFree } from "./visitorSteps";

const sessions = Number(process.env.SOAK_SESSIONS ?? 100);
const every = Number(process.env.SOAK_EVERY ?? 50);
/** Growth is measured from the sample after the first 100 sessions (warm-up); shorter runs only print it. */
const baselineAt = 100;
const timerScaleKey = "veltrano-test-timer-scale";
/** Readings a second apart at each sample; the lowest counts. */
const readings = Number(process.env.SOAK_READINGS ?? 5);

type Sample = { session: number; uiRss: number; uiPss: number; webRss: number; webPss: number };

/** RSS and PSS of a process in KiB, from /proc/<pid>/smaps_rollup. */
export function memoryOf(pid: number): { rss: number; pss: number } {
  const text = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
  const field = (name: string) => Number(new RegExp(`^${name}:\\s+(\\d+) kB`, "m").exec(text)?.[1] ?? NaN);
  return { rss: field("Rss"), pss: field("Pss") };
}

/** A leaked media pipeline keeps its streaming threads: the count shows it beside the memory. */
const threadsOf = (pid: number) => Number(/^Threads:\s+(\d+)/m.exec(readFileSync(`/proc/${pid}/status`, "utf8"))?.[1] ?? NaN);

const commandOf = (pid: number) => {
  try {
    return readFileSync(`/proc/${pid}/comm`, "utf8").trim();
  } catch {
    return "";
  }
};

/** The UI process (the host) and its web content process. */
function kioskProcesses(hostPid: number): { ui: number; web: number } {
  // The kernel keeps the first 15 letters of a process's name.
  const web = processTree(hostPid).filter((pid) => commandOf(pid).startsWith("WebKitWebProc"));
  if (web.length !== 1) throw new Error(`expected one web content process below the host, found ${web.length}`);
  return { ui: hostPid, web: web[0] };
}

const consoleErrors = (log: string) => log.split("\n").filter((line) => line.startsWith("console.error"));

const atAttract = async (driver: WebDriver) => (await driver.findElements(By.css("[data-screen=screensaver]"))).length > 0;

/**
 * At rest on the attract screen: its video (which comes 5 s after the screen, and holds its
 * decoder and frames while it plays) playing, and no dialog left on the way out.
 */
const atRest = async (driver: WebDriver) => {
  // What stands in the way, as the time-out's message says it.
  const state = await driver.executeScript<string>(`
    const video = document.querySelector("[data-screen=screensaver] [data-testid=screensaver-video] video");
    return JSON.stringify({
      video: video && { time: video.currentTime, paused: video.paused, ready: video.readyState, network: video.networkState,
        error: video.error && video.error.code },
      dialogs: document.querySelectorAll("[role=dialog]").length });`);
  const { video, dialogs } = JSON.parse(state) as { video: { time: number; paused: boolean } | null; dialogs: number };
  if (video && video.time > 0 && !video.paused && dialogs === 0) return true;
  throw new Error(`not at rest: ${state}`);
};

/** A tap on the attract screen, again if it went astray, until the first question shows. */
async function startSession(driver: WebDriver) {
  for (let attempt = 0; attempt < 5; attempt++) {
    const attract = await visible(driver, By.css("[data-screen=screensaver]"), "the attract screen");
    await tapWhenFree(attract, "the attract screen");
    const shown = await questionTitle(driver, "Tell us about yourself").catch(() => undefined);
    if (shown) return;
  }
  throw new Error("the attract screen did not start a session");
}

async function endSession(driver: WebDriver) {
  await tapWhenFree(await visible(driver, byButton("End Session"), "End Session"), "End Session");
  await waitFor("the attract screen after End Session", () => atAttract(driver), 60_000, 100);
}

/** How each route's session ends, as its "Session Ended" says. */
const endMethods = ["early-button", "early-button", "timeout-auto"];

/** The three routes, one after the other. */
const routes: ((driver: WebDriver) => Promise<void>)[] = [
  async (driver) => {
    await tapAnswer(driver, "Engineer");
    await endSession(driver);
  },
  async (driver) => {
    await tapAnswer(driver, "Student");
    await next(driver);
    await questionTitle(driver, "What interests you?");
    await tapAnswer(driver, "Space");
    await endSession(driver);
  },
  async (driver) => {
    // Idle, the time-out dialog and the automatic end come within a few seconds at this scale.
    await driver.executeScript(`localStorage.setItem('${timerScaleKey}', '0.01')`);
    await tapAnswer(driver, "Educator");
    await waitFor("the inactivity timers to end the session", () => atAttract(driver), 120_000, 200);
    await driver.executeScript(`localStorage.removeItem('${timerScaleKey}')`);
  },
];

describe(`${sessions} visitor sessions in a row in the real host`, () => {
  let collector: Collector;
  let rig: Rig;
  let kiosk: Kiosk;
  let driver: WebDriver;

  beforeAll(async () => {
    collector = await startCollector("Soak site");
    // The page is built when the rig starts: its analytics go to the collector.
    Object.assign(process.env, collector.buildSettings);
    rig = await startRig({ screen: { width: 1920, height: 1080 } });
    kiosk = await rig.launch({ name: "soak" });
    driver = kiosk.driver;
  });
  afterAll(async () => {
    await kiosk?.quit();
    await rig?.stop();
    await collector?.stop();
  });

  test("memory stays flat, no console error", { timeout: sessions * 60_000 + 600_000 }, async () => {
    await waitForText(driver, "Log in to your tessarine account.", 180_000);
    await signIn(driver, operator);
    await pickWorkspace(driver, "Harbor Science Center");
    await pickFacility(driver, "Main Lobby");
    await pressDone(driver);
    await waitFor("the attract screen", () => atAttract(driver), 60_000);
    const errorsBefore = consoleErrors(kiosk.log()).length;
    const endsBefore = collector.events().length;
    const processes = kioskProcesses(kiosk.hostPid!);
    const samples: Sample[] = [];
    // The web process's JavaScript heap swings by some 100 MB between collections, so one reading
    // lands anywhere in that swing: the lowest of a few readings a second apart, at rest on the
    // attract screen, is what the process keeps (a leak raises the lowest reading as well).
    const lowest = async (pid: number) => {
      let low = memoryOf(pid);
      for (let i = 1; i < readings; i++) {
        await new Promise((ok) => setTimeout(ok, 1000));
        const now = memoryOf(pid);
        low = { rss: Math.min(low.rss, now.rss), pss: Math.min(low.pss, now.pss) };
      }
      return low;
    };
    const sample = async (session: number) => {
      // Readings taken partly before the video starts and partly after it differ by its pipeline.
      await waitFor("the attract video to play", () => atRest(driver), 60_000, 200);
      const [ui, web] = await Promise.all([lowest(processes.ui), lowest(processes.web)]);
      const row = { session, uiRss: ui.rss, uiPss: ui.pss, webRss: web.rss, webPss: web.pss };
      samples.push(row);
      // The page's own share: a leak of the page shows here as well, one of the engine does not.
      const { elements, rules } = await driver.executeScript<{ elements: number; rules: number }>(`
        let rules = 0;
        for (const sheet of document.styleSheets) { try { rules += sheet.cssRules.length; } catch {} }
        return { elements: document.getElementsByTagName("*").length, rules };`);
      console.log(`soak: after ${session} sessions: UI RSS ${ui.rss} kB PSS ${ui.pss} kB; web RSS ${web.rss} kB PSS ${web.pss} kB;`
        + ` ${elements} elements, ${rules} style rules; ${threadsOf(processes.web)} web content threads`);
    };
    await sample(0);
    for (let session = 1; session <= sessions; session++) {
      try {
        await startSession(driver);
        await routes[(session - 1) % routes.length](driver);
      } catch (error) {
        xScreenshot(rig.display.display, `soak-failed-${session}`);
        const page = await driver.executeScript<string>(`
          const describe = (el) => el && [el.tagName, el.getAttribute("data-scope"), el.getAttribute("data-part"),
            el.getAttribute("data-testid"), el.getAttribute("data-screen"), (el.className || "").toString().slice(0, 60)].join("|");
          const chain = (el) => { const out = []; for (; el; el = el.parentElement) out.push(describe(el)); return out.slice(0, 8); };
          const button = [...document.querySelectorAll("button")].find((b) => b.textContent.includes("End Session"));
          const r = button && button.getBoundingClientRect();
          return JSON.stringify({
            bodyStyle: document.body.getAttribute("style"), htmlStyle: document.documentElement.getAttribute("style"),
            bodyPointer: getComputedStyle(document.body).pointerEvents,
            atEnd: r && chain(document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2)),
            atMiddle: chain(document.elementFromPoint(innerWidth / 2, innerHeight / 2)),
            dialogs: [...document.querySelectorAll("[role=dialog],[role=alertdialog],[data-part=backdrop],[data-part=positioner]")].map(describe),
            inert: [...document.querySelectorAll("[inert],[aria-hidden=true]")].slice(0, 10).map(describe),
            screens: [...document.querySelectorAll("[data-screen]")].map((el) => el.getAttribute("data-screen")),
          });`).catch((e: unknown) => String(e));
        throw new Error(`session ${session}: ${String(error)}; the page: ${page}`);
      }
      if (session % every === 0) await sample(session);
    }
    // The same processes served every session.
    expect(kioskProcesses(kiosk.hostPid!)).toEqual(processes);

    mkdirSync(outDir, { recursive: true });
    const csv = join(outDir, "soak-memory.csv");
    writeFileSync(csv, ["session,ui_rss_kb,ui_pss_kb,web_rss_kb,web_pss_kb",
      ...samples.map((s) => [s.session, s.uiRss, s.uiPss, s.webRss, s.webPss].join(","))].join("\n") + "\n");
    console.log(`soak: memory curve kept in ${csv}`);

    const errors = consoleErrors(kiosk.log()).slice(errorsBefore);
    expect(errors).toEqual([]);
    // The analytics library sends in batches: the last session's event may still be on its way.
    const ended = () => collector.events().slice(endsBefore).filter((event) => event.name === "Session Ended");
    await waitFor(`${sessions} "Session Ended" at the collector`, () => ended().length >= sessions, 60_000, 200).catch(() => undefined);
    expect(ended().map((event) => event.properties.method), "the ways the sessions ended, in order")
      .toEqual(Array.from({ length: sessions }, (_, i) => endMethods[i % routes.length]));
    const base = samples.find((s) => s.session === baselineAt);
    const last = samples[samples.length - 1];
    if (!base || last === base) return;
    // PSS shares each library page among the processes that map it, so it rises when other WebKit
    // processes on the machine end (a UI process at +0.2 % RSS read +23.6 % PSS): printed, and the
    // rule is held on RSS, which only this process moves.
    for (const key of ["uiRss", "uiPss", "webRss", "webPss"] as const) {
      const growth = (last[key] - base[key]) / base[key];
      console.log(`soak: ${key} from session ${base.session} to ${last.session}: ${(growth * 100).toFixed(1)} %`);
    }
    for (const key of ["uiRss", "webRss"] as const) {
      const growth = (last[key] - base[key]) / base[key];
      expect(growth, `${key} grew from ${base[key]} kB to ${last[key]} kB`).toBeLessThanOrEqual(0.05);
    }
  });
});
