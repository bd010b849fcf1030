// Runs the paint benchmark page in headless Chromium and prints its figures.
// Usage: node measure.mjs <built page> <rounds>
import { readFileSync, statSync } from "node:fs";
import { join, extname } from "node:path";
import { createServer } from "node:http";
import { createRequire } from "node:module";

const [dist, rounds = "9"] = process.argv.slice(2);
const require = createRequire(join(process.cwd(), "package.json"));
const { chromium } = require("playwright-core");

const types = {
  ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".json": "application/json", ".svg": "image/svg+xml",
  ".woff2": "font/woff2", ".ttf": "font/ttf", ".png": "image/png", ".jpg": "image/jpeg", ".mp4": "video/mp4",
  ".pdf": "application/pdf", ".mjs": "text/javascript",
};

const server = createServer((req, res) => {
  let file = join(dist, decodeURIComponent(new URL(req.url, "http://x").pathname));
  try {
    if (statSync(file).isDirectory()) file = join(file, "index.html");
    res.writeHead(200, { "content-type": types[extname(file)] ?? "application/octet-stream" });
    res.end(readFileSync(file));
  } catch {
    res.writeHead(404).end();
  }
});
await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
const browser = await chromium.launch({
  executablePath: "/usr/bin/chromium",
  args: ["--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-component-update"],
});
try {
  const page = await browser.newPage({ viewport: { width: 1920, height: 1080 } });
  const line = new Promise((ok, fail) => {
    page.on("console", (message) => message.text().startsWith("result-paint ") && ok(message.text()));
    page.on("pageerror", fail);
  });
  await page.goto(`http://127.0.0.1:${server.address().port}/?rounds=${rounds}`);
  // Unreferenced, so that the process ends as soon as the figures are in.
  const timeout = new Promise((_, fail) => setTimeout(() => fail(new Error("no figures within 180 s")), 180_000).unref());
  console.log(await Promise.race([line, timeout]));
} finally {
  await browser.close();
  server.close();
}
