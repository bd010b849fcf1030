// Measures the built front end: sizes of the entry modules and the shared module (raw and brotli,
// quality 11 as the asset table stores them) and the kit gallery's first render in Chromium.
// Usage: node measure.mjs <dist> <gallery dist> <baseline.json> [runs] [--write-baseline]
import { readFileSync, readdirSync, writeFileSync, existsSync, statSync } from "node:fs";
import { join, extname } from "node:path";
import { brotliCompressSync, constants } from "node:zlib";
import { createServer } from "node:http";
import { createRequire } from "node:module";

const [dist, gallery, baselineFile, runsArg] = process.argv.slice(2);
const runs = Number(runsArg ?? 9);
const require = createRequire(join(process.cwd(), "package.json"));
const { chromium } = require("playwright-core");

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const brotli = (buf) => brotliCompressSync(buf, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;

function preloadedShared(html) {
  return /rel="modulepreload"[^>]*href="\/assets\/(index-[\w-]{8}\.js)"/.exec(html)?.[1];
}

function sizes() {
  const html = readFileSync(join(dist, "index.html"), "utf8");
  const entry = (re) => readdirSync(join(dist, "assets")).find((f) => re.test(f));
  const files = {
    "main (entry)": entry(/^main-[\w-]{8}\.js$/),
    "toolHeader (entry)": entry(/^toolHeader-[\w-]{8}\.js$/),
    "index (shared module)": preloadedShared(html),
    "index (shared sheet)": entry(/^index-[\w-]{8}\.css$/),
    "main (kiosk sheet)": entry(/^main-[\w-]{8}\.css$/),
  };
  const out = {};
  for (const [name, file] of Object.entries(files)) {
    if (!file) continue;
    const data = readFileSync(join(dist, "assets", file));
    out[name] = { raw: data.length, brotli: brotli(data) };
  }
  return out;
}

const types = { ".html": "text/html", ".js": "text/javascript", ".mjs": "text/javascript", ".css": "text/css", ".svg": "image/svg+xml", ".woff2": "font/woff2", ".ttf": "font/ttf", ".png": "image/png" };

async function serve(root) {
  const server = createServer((req, res) => {
    let f = join(root, decodeURIComponent(new URL(req.url, "http://x").pathname));
    try {
      if (statSync(f).isDirectory()) f = join(f, "index.html");
      res.writeHead(200, { "content-type": types[extname(f)] ?? "application/octet-stream" });
      res.end(readFileSync(f));
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
  return { url: `http://127.0.0.1:${server.address().port}`, close: () => new Promise((ok) => server.close(ok)) };
}

async function firstRender() {
  const server = await serve(gallery);
  const browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking", "--disable-component-update", "--disable-sync"],
  });
  const rendered = [];
  const painted = [];
  try {
    for (let i = 0; i < runs + 1; i++) {
      const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
      const page = await context.newPage();
      await page.goto(`${server.url}/gallery/?section=kit-buttons`);
      await page.waitForSelector('section[data-section="kit-buttons"] button');
      const t = await page.evaluate(async () => {
        const fcp = await new Promise((ok) => {
          const seen = performance.getEntriesByName("first-contentful-paint")[0];
          if (seen) return ok(seen.startTime);
          new PerformanceObserver((l) => ok(l.getEntries()[0].startTime)).observe({ type: "paint", buffered: true });
          setTimeout(() => ok(NaN), 5000);
        });
        return { ready: performance.now(), fcp };
      });
      await context.close();
      if (i === 0) continue; // warm-up: the browser's own caches
      rendered.push(t.ready);
      painted.push(t.fcp);
    }
  } finally {
    await browser.close();
    await server.close();
  }
  return { "gallery first contentful paint (ms)": median(painted), "gallery buttons rendered (ms, upper bound)": median(rendered) };
}

const now = { sizes: sizes(), render: await firstRender() };
const base = existsSync(baselineFile) ? JSON.parse(readFileSync(baselineFile, "utf8")) : null;

const kb = (n) => (n === undefined ? "-" : `${(n / 1024).toFixed(1)} KiB`);
console.log(`${"module".padEnd(26)}${"raw".padStart(12)}${"brotli".padStart(12)}${"base raw".padStart(12)}${"base brotli".padStart(13)}`);
for (const [name, s] of Object.entries(now.sizes)) {
  const b = base?.sizes?.[name];
  console.log(`${name.padEnd(26)}${kb(s.raw).padStart(12)}${kb(s.brotli).padStart(12)}${kb(b?.raw).padStart(12)}${kb(b?.brotli).padStart(13)}`);
}
console.log(`\nmedian of ${runs} cold loads`.padEnd(46) + "now".padStart(10) + "baseline".padStart(10));
for (const [name, v] of Object.entries(now.render)) {
  const b = base?.render?.[name];
  console.log(`${name.padEnd(46)}${v.toFixed(0).padStart(10)}${(b === undefined ? "-" : b.toFixed(0)).padStart(10)}`);
}
if (process.argv.includes("--write-baseline")) writeFileSync(baselineFile, JSON.stringify(now, null, 2) + "\n");
