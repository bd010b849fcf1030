// Runs the paint benchmark page in headless Chromium and prints its figures.
// Usage: node measure.mjs <built page> <rounds>
import { join } from "node:path";
import { createRequire } from "node:module";
import { serveFolder } from "../serve-folder.mjs";

const [dist, rounds = "9"] = process.argv.slice(2);
const require = createRequire(join(process.cwd(), "package.json"));
const { chromium } = require("playwright-core");

const server = await serveFolder(dist);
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
  await page.goto(`${server.url}/?rounds=${rounds}`);
  // Unreferenced, so that the process ends as soon as the figures are in.
  const timeout = new Promise((_, fail) => setTimeout(() => fail(new Error("no figures within 180 s")), 180_000).unref());
  console.log(await Promise.race([line, timeout]));
} finally {
  await browser.close();
  server.close();
}
