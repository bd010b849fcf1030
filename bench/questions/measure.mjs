// The question screen's figures in headless Chromium, over the built gallery:
//  - slide smoothness: frame intervals (requestAnimationFrame stamps) during Next from one grid
//    question to the next at 1920 × 1080, p50 and p95, beside the idle frame interval of the same
//    page (the display's refresh interval, the physical limit);
//  - tap cost: from the tap's pointer event to the committed render of a 30-answer list question,
//    beside the same tap on a plain kit list with no kiosk logic, taps alternating between the two.
// Usage: node measure.mjs <gallery dist> [taps] [host figures file]
// With BASELINE_GALLERY (another revision's built gallery) the slide is measured on both, page
// loads alternating, and printed side by side; BASELINE_HOST is that revision's host figures file,
// BASELINE_NAME its name in the table.
import { readFileSync, existsSync } from "node:fs";
import { createRequire } from "node:module";
import { join } from "node:path";
import { serveFolder } from "../serve-folder.mjs";

const [gallery, tapsArg, hostFile] = process.argv.slice(2);
const taps = Number(tapsArg ?? 40);
const baselineGallery = process.env.BASELINE_GALLERY;
const baselineName = process.env.BASELINE_NAME ?? "baseline";
/** Page loads of the slide benchmark on each gallery (each load slides several times). */
const slideLoads = Number(process.env.SLIDE_LOADS ?? (baselineGallery ? 2 : 1));
const require = createRequire(join(process.cwd(), "package.json"));
const { chromium } = require("playwright-core");

/** Serves a built gallery on a loopback port; resolves to the question screen's address. */
async function serve(root) {
  const served = await serveFolder(root);
  servers.push(served);
  return `${served.url}/gallery/?section=trait-selection`;
}
const servers = [];
const base = await serve(gallery);
const baselineBase = baselineGallery ? await serve(baselineGallery) : undefined;

const quantile = (xs, q) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? s[Math.min(s.length - 1, Math.floor(q * (s.length - 1) + 0.5))] : NaN;
};
const f = (x) => (Number.isFinite(x) ? x.toFixed(2) : "-");

/** The figures of one slide run as its page reported them. */
function slideFigures(runs) {
  const idle = runs.flatMap((run) => run.idle);
  const slides = runs.flatMap((run) => run.slides);
  const moved = runs.flatMap((run) => run.moved ?? []);
  const all = slides.flat();
  const refresh = quantile(idle, 0.5);
  const late = all.filter((interval) => interval > 1.5 * refresh).length;
  return { refresh, p50: quantile(all, 0.5), p95: quantile(all, 0.95), late: all.length ? late / all.length : NaN, frames: all.length, slid: moved.filter(Boolean).length, rounds: slides.length };
}

const browser = await chromium.launch({
  executablePath: "/usr/bin/chromium",
  args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking", "--disable-component-update", "--disable-sync"],
});
try {
  const context = await browser.newContext({ viewport: { width: 1920, height: 1080 } });

  // Slide smoothness: the page runs the taps itself and reports its frame intervals.
  async function slideRun(address) {
    const page = await context.newPage();
    const reported = new Promise((ok) => page.on("console", (message) => {
      const text = message.text();
      if (text.startsWith("BENCH slide ")) ok(JSON.parse(text.slice("BENCH slide ".length)));
    }));
    await page.goto(`${address}&step=1&bench=slide`);
    const run = await reported;
    await page.close();
    return run;
  }
  const runs = [];
  const baselineRuns = [];
  for (let load = 0; load < slideLoads; load++) {
    runs.push(await slideRun(base));
    if (baselineBase) baselineRuns.push(await slideRun(baselineBase));
  }
  const chromiumSlide = slideFigures(runs);

  // Tap cost: kiosk list and plain list side by side, taps alternating.
  const kiosk = await context.newPage();
  await kiosk.goto(`${base}&step=3`);
  await kiosk.locator("[data-position=current] [role=option]").first().waitFor();
  const plain = await context.newPage();
  await plain.goto(`${base}&plain=1`);
  await plain.locator("[data-part=plain-list] [role=option]").first().waitFor();
  await kiosk.waitForTimeout(1500);

  async function tapOnce(page, rows, index) {
    await page.evaluate(() => {
      window.__tapCost = new Promise((ok) => {
        let start = 0;
        document.addEventListener("click", (event) => { start = event.timeStamp; }, { capture: true, once: true });
        const watcher = new MutationObserver(() => {
          watcher.disconnect();
          ok(performance.now() - start);
        });
        watcher.observe(document.body, { attributes: true, subtree: true, attributeFilter: ["aria-selected"] });
      });
    });
    const box = await rows.nth(index).boundingBox();
    await page.mouse.click(box.x + 40, box.y + box.height / 2);
    return page.evaluate(() => window.__tapCost);
  }
  const kioskRows = kiosk.locator("[data-position=current] [role=option]");
  const plainRows = plain.locator("[data-part=plain-list] [role=option]");
  const kioskCost = [];
  const plainCost = [];
  const ratios = [];
  for (let i = 0; i < taps; i++) {
    const row = i % 8;
    const a = await tapOnce(kiosk, kioskRows, row);
    const b = await tapOnce(plain, plainRows, row);
    kioskCost.push(a);
    plainCost.push(b);
    ratios.push(a / b);
  }

  console.log("Question screen, Chromium (headless, software drawing), 1920 x 1080");
  console.log("");
  console.log("Slide, Next from one grid question to the next (frame intervals, ms)");
  console.log(`  ${"".padEnd(30)}${"refresh".padStart(9)}${"p50".padStart(9)}${"p95".padStart(9)}${"p95/refresh".padStart(13)}${"late".padStart(8)}${"frames".padStart(8)}   target`);
  const slideRow = (name, s) =>
    console.log(`  ${name.padEnd(30)}${f(s.refresh).padStart(9)}${f(s.p50).padStart(9)}${f(s.p95).padStart(9)}${f(s.p95 / s.refresh).padStart(13)}${`${(100 * s.late).toFixed(1)}%`.padStart(8)}${String(s.frames).padStart(8)}` +
      (s.slid === s.rounds ? "" : `   only ${s.slid} of ${s.rounds} taps on Next moved on: figures not valid`));
  const hostRow = (name, file) => {
    if (!file || !existsSync(file)) return;
    const line = readFileSync(file, "utf8").split("\n").find((l) => l.includes("BENCH slide "));
    if (line) slideRow(name, slideFigures([JSON.parse(line.slice(line.indexOf("BENCH slide ") + 12))]));
    else console.log(`  ${name.padEnd(30)}no figures (the host did not report)`);
  };
  slideRow("Chromium", chromiumSlide);
  if (baselineBase) slideRow(`Chromium, ${baselineName}`, slideFigures(baselineRuns));
  hostRow("real host (WebKitGTK)", hostFile);
  if (baselineBase) hostRow(`real host, ${baselineName}`, process.env.BASELINE_HOST);
  console.log("  late: the share of frame intervals longer than 1.5 x refresh (a frame missed)");
  console.log(`  target: Chromium p95 <= 1.5 x refresh: ${chromiumSlide.p95 <= 1.5 * chromiumSlide.refresh ? "met" : "NOT met"}`);
  console.log("");
  console.log(`Tap on a 30-answer list, pointer event to committed render (ms), ${taps} taps each, alternating`);
  console.log(`  ${"".padEnd(22)}${"median".padStart(9)}${"p95".padStart(9)}`);
  console.log(`  ${"question list".padEnd(22)}${f(quantile(kioskCost, 0.5)).padStart(9)}${f(quantile(kioskCost, 0.95)).padStart(9)}`);
  console.log(`  ${"plain kit list".padEnd(22)}${f(quantile(plainCost, 0.5)).padStart(9)}${f(quantile(plainCost, 0.95)).padStart(9)}`);
  const ratio = quantile(ratios, 0.5);
  console.log(`  ratio, tap by tap (median): ${f(ratio)}   target <= 2: ${ratio <= 2 ? "met" : "NOT met"}`);
} finally {
  await browser.close();
  for (const served of servers) served.close();
}
