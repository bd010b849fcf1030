// Visitor sessions in a row in headless Chromium against a local cloud seeded with the demo: the
// same three routes as the real host's soak (an answer and End Session; two questions and End
// Session; an answer left alone until the inactivity timers end it). After a warm-up, the page's
// heap is counted by constructor after forced garbage collection; another batch of sessions later
// the DOM's node, listener and document counts, the detached DOM and the page's style rules are
// where they were, and the page's own objects have grown by no more than warm caches do.
// SESSION_MEMORY_REPORT names a folder for what grew and who holds it.
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { mkdirSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import type { Browser, CDPSession, Page } from "playwright-core";
import { launchChromium } from "../browser/harness";
import { operator, startKioskSite, type KioskSite } from "./kiosk-support";
import { countByConstructor, growthBetween, newObjectsBetween, retainersOf, takeHeapSnapshot } from "./heapSnapshot";

const LONG = 180_000;
const warmUp = Number(process.env.SESSION_MEMORY_WARMUP ?? 6);
const batch = Number(process.env.SESSION_MEMORY_BATCH ?? 18);
const report = process.env.SESSION_MEMORY_REPORT;
const timerScaleKey = "veltrano-test-timer-scale";

let kiosk: KioskSite;
let browser: Browser;
let page: Page;
let cdp: CDPSession;

beforeAll(async () => {
  kiosk = await startKioskSite("session-memory-");
  browser = await launchChromium();
  page = await (await browser.newContext({ viewport: { width: 1920, height: 1080 } })).newPage();
  page.on("pageerror", (error) => console.error("page error:", error.message));
  cdp = await page.context().newCDPSession(page);
}, 600_000);

afterAll(async () => {
  await browser?.close();
  await kiosk?.stop();
});

const screen = () => page.locator("[data-screen=trait-selection]");
const current = () => screen().locator("[data-position=current]");
const attract = () => page.locator("[data-screen=screensaver]");

/** Waits until no animation runs (panels slide, screens fade). */
async function settle() {
  await page.waitForFunction(() => document.getAnimations().every((a) => a.playState !== "running"), null, { timeout: LONG });
}

async function answer(text: string) {
  await settle();
  await current().getByText(text, { exact: true }).first().click();
}

/** The attract screen fully faded in (its hand keeps moving, so not every animation ends). */
async function attractShown() {
  await attract().waitFor({ timeout: LONG });
  await page.waitForFunction(() => {
    const layer = document.querySelector("[data-screen=screensaver]");
    return !!layer && getComputedStyle(layer).opacity === "1";
  }, null, { timeout: LONG });
}

async function startSession() {
  await attractShown();
  await page.mouse.click(960, 540);
  await current().getByText("Tell us about yourself").waitFor({ timeout: LONG });
}

async function endSession() {
  await page.getByRole("button", { name: "End Session" }).click();
  await attract().waitFor({ timeout: LONG });
}

const routes: (() => Promise<void>)[] = [
  async () => {
    await answer("Engineer");
    await endSession();
  },
  async () => {
    await answer("Student");
    await screen().getByRole("button", { name: "Next", exact: true }).click();
    await current().getByText("What interests you?").waitFor({ timeout: LONG });
    await answer("Space");
    await endSession();
  },
  async () => {
    await page.evaluate((key) => localStorage.setItem(key, "0.01"), timerScaleKey);
    await answer("Educator");
    await attractShown();
    await page.evaluate((key) => localStorage.removeItem(key), timerScaleKey);
  },
];

let walked = 0;
async function walk(count: number) {
  for (let i = 0; i < count; i++, walked++) {
    const started = Date.now();
    await startSession();
    await routes[walked % routes.length]();
    if (report) console.log(`session ${walked + 1}: ${Date.now() - started} ms`);
  }
  // Back at rest on the attract screen before anything is counted: faded in, the time-out dialog of
  // a session left alone gone (it leaves after its closing animation), and the video, which comes
  // 5 s after the screen, playing. A count taken with the dialog or without the video would differ
  // from one taken at rest by their nodes.
  await attractShown();
  await page.locator("[data-scope=dialog]").first().waitFor({ state: "detached", timeout: LONG });
  const video = attract().locator("[data-testid=screensaver-video] video");
  await video.waitFor({ timeout: LONG });
  await expect.poll(() => video.evaluate((v: HTMLVideoElement) => v.currentTime > 0 && !v.paused), { timeout: LONG }).toBe(true);
}

/** Every style rule of the page's style sheets, as text. */
const styleRules = () => page.evaluate(() => {
  const rules: string[] = [];
  for (const sheet of Array.from(document.styleSheets)) {
    try {
      for (const rule of Array.from(sheet.cssRules)) rules.push(rule.cssText);
    } catch {
      // A sheet of another origin cannot be read.
    }
  }
  return rules;
});

async function domCounters() {
  // A picture that left the page keeps its decoded form until the browser's memory cache lets it
  // go, at no set time, and an SVG picture's form is a document of its own (the logos' two are 2
  // documents and some 20 nodes). Memory pressure signals let such pictures go; the count is taken
  // once the page's own document is the only one left, or as it stands if that never comes.
  let counts = { documents: 0, nodes: 0, jsEventListeners: 0 };
  for (let attempt = 0; attempt < 40; attempt++) {
    await cdp.send("Memory.simulatePressureNotification", { level: "critical" });
    await cdp.send("HeapProfiler.collectGarbage");
    counts = (await cdp.send("Memory.getDOMCounters")) as typeof counts;
    if (counts.documents <= 1) break;
    await page.evaluate(() => new Promise((ok) => requestAnimationFrame(() => setTimeout(ok))));
  }
  return counts;
}

/**
 * Heap kinds that belong to the engine, not the page: compiled code, hidden classes, style and
 * layout data, and the browser's own bounded timeline buffers (long frames, paints, resources).
 */
function isEngineInternal(name: string): boolean {
  return /^(system \/|blink::|cppgc|\(code\)|\(object shape\)|\(hidden\)|\(synthetic\)|Performance|LargestContentfulPaint|InteractionContentfulPaint|LayoutShift|TaskAttributionTiming)/.test(name);
}

/** Whether a built page holds React's development build (its warnings are left out of production). */
function holdsReactDevelopmentBuild(dir: string): boolean {
  const assets = join(dir, "assets");
  return readdirSync(assets).filter((name) => name.endsWith(".js"))
    .some((name) => readFileSync(join(assets, name), "utf8").includes("Each child in a list should have a unique"));
}

describe("visitor sessions in a row in Chromium", { timeout: 1_800_000 }, () => {
  test("the page under test is the production build a kiosk runs", () => {
    expect(holdsReactDevelopmentBuild(kiosk.site)).toBe(false);
  });

  test("leave nothing behind that grows with the number of sessions", async () => {
    await page.goto(`${kiosk.server.url}/`);
    await page.getByPlaceholder("Enter email...").fill(operator.email, { timeout: LONG });
    await page.getByPlaceholder("Enter password...").fill(operator.password);
    await page.getByRole("button", { name: "Log in" }).click();
    await page.getByText("Harbor Science Center", { exact: true }).waitFor({ timeout: LONG });
    await page.getByRole("button", { name: "Select Facility" }).click();
    await page.getByRole("menuitem", { name: /Main Lobby/ }).click();
    const done = page.getByRole("button", { name: "Done" });
    await expect.poll(() => done.isEnabled(), { timeout: LONG }).toBe(true);
    await done.click();

    await walk(warmUp);
    const rulesBefore = await styleRules();
    const domBefore = await domCounters();
    const heapBefore = await takeHeapSnapshot(cdp);
    const before = countByConstructor(heapBefore);
    await walk(batch);
    const domAfter = await domCounters();
    const heapAfter = await takeHeapSnapshot(cdp);
    const after = countByConstructor(heapAfter);
    const rulesAfter = await styleRules();
    const knownRules = new Set(rulesBefore);
    const newRules = rulesAfter.filter((rule) => !knownRules.has(rule));

    const growth = growthBetween(before, after);
    const jsGrowth = growth.filter((row) => !isEngineInternal(row.name)).reduce((sum, row) => sum + row.sizeAfter - row.sizeBefore, 0);
    const detached = growth.filter((row) => row.name.startsWith("Detached ")).reduce((sum, row) => sum + row.after - row.before, 0);
    if (report) {
      const fresh = newObjectsBetween(heapBefore, heapAfter);
      mkdirSync(report, { recursive: true });
      const lines = [
        `DOM before ${JSON.stringify(domBefore)} after ${JSON.stringify(domAfter)}; page objects +${jsGrowth} B; detached +${detached}`,
        `style rules ${rulesBefore.length} -> ${rulesAfter.length}; new:`, ...newRules.slice(0, 60).map((rule) => `  ${rule.slice(0, 300)}`),
        ...growth.slice(0, 80).map((r) => `${r.name}\t${r.before} -> ${r.after}\t(+${r.after - r.before}, ${r.sizeAfter - r.sizeBefore} B)`),
        "",
        ...growth.slice(0, 15).flatMap((r) => [`== ${r.name}`, ...retainersOf(heapAfter, r.name, 3, 14)]),
        "", "new objects that survived the batch, by kind:",
        ...[...fresh.counts].sort((x, y) => y[1] - x[1]).slice(0, 40).flatMap(([kind, count]) => [
          `== ${kind}: ${count}`, ...retainersOf(heapAfter, fresh.nodes.get(kind) ?? [], 3, 16).map((chain) => `  ${chain.slice(0, 900)}`),
        ]),
      ];
      writeFileSync(join(report, "growth.txt"), lines.join("\n") + "\n");
    }
    // One thing more per session (a node, a listener, a style rule, a screen's detached tree) piles up;
    // a few first-time entries (the attract video's box once it showed) do not.
    expect(domAfter.nodes - domBefore.nodes, "DOM nodes").toBeLessThan(batch / 2);
    expect(domAfter.jsEventListeners - domBefore.jsEventListeners, "event listeners").toBeLessThan(batch / 2);
    expect(domAfter.documents, "documents").toBeLessThanOrEqual(domBefore.documents);
    expect(detached, "detached DOM nodes").toBeLessThan(batch / 2);
    expect(newRules.length, `new style rules: ${newRules.slice(0, 5).join(" ")}`).toBeLessThan(batch / 2);
    // Screens rebuilt per session are hundreds of kB; what stays is a few kB of warm caches.
    expect(jsGrowth / batch, "bytes of page objects kept per session").toBeLessThan(20_000);
  });
});
