// The start-up scripts of a tool, run in Chromium against a small tool page, with selectors and
// values that would break a script that pasted them in as text.
import { createServer, type Server } from "node:http";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Browser, Page } from "playwright-core";
import { launchChromium } from "./harness";
import { setShellBridge } from "../../utils/shell/bridge";
import { insertJS } from "../../src/utils/toolUtils";

const toolPage = `<!doctype html><html><head><title>Tools page</title></head><body>
<input id="name">
<input name='we"ird' id="weird">
<textarea id="notes"></textarea>
<button id="counter" onclick="window.clicks = (window.clicks || 0) + 1">Count</button>
<script>
  window.reports = [];
  window.events = 0;
  window.ReactNativeWebView = { postMessage: (text) => window.reports.push(text) };
  document.addEventListener("input", () => window.events++, true);
  document.addEventListener("change", () => window.events++, true);
</script>
</body></html>`;

let server: Server;
let url = "";
let browser: Browser;
let page: Page;

beforeAll(async () => {
  server = createServer((_req, res) => res.writeHead(200, { "content-type": "text/html" }).end(toolPage));
  await new Promise<void>((ok) => server.listen(0, "127.0.0.1", ok));
  url = `http://127.0.0.1:${(server.address() as { port: number }).port}/`;
  browser = await launchChromium();
});

afterAll(async () => {
  setShellBridge(undefined);
  await browser?.close();
  await new Promise((ok) => server.close(ok));
});

/** A shell whose inject_js evaluates the script as a global script of the tool page, answering null. */
function shellOnto(target: Page, labels: string[]) {
  setShellBridge({
    windowLabel: "main",
    webviewLabel: "main",
    async invoke(name: string, args: Record<string, unknown> = {}) {
      if (name !== "inject_js") throw `Command ${name} not found`;
      labels.push(String(args.label));
      // Errors inside a script end that script only; the command answers null regardless.
      await target.evaluate((script) => (0, eval)(script), String(args.string)).catch(() => undefined);
      return null as never;
    },
    listen: async () => () => undefined,
    convertFileSrc: (p: string) => p,
  });
}

const hostileValue = `He said "hi" \\ back\nline two\r\n</script><script>window.pwned=1</script> \${window.pwned=2} \`tick\` ' \u2028end`;

describe("start-up scripts in a tool page", () => {
  it("fill, set properties and click whatever the selectors and values hold, and report each step", async () => {
    page = await browser.newPage();
    await page.goto(url);
    const labels: string[] = [];
    shellOnto(page, labels);

    await insertJS("toolContent-k", [
      { selector: "#name", action: "fill", value: hostileValue },
      { selector: `input[name='we"ird']`, action: "fill", value: "quoted selector" },
      { selector: `"]'); window.pwned = 3; ('`, action: "fill", value: "x" },
      { selector: "#notes", action: "fill" },
      { selector: "#missing", action: "click" },
      { selector: "#counter", property: { title: "document.title + '!'", 'data"x': "6 * 7 // a comment" } },
    ]);

    const state = await page.evaluate(() => {
      const w = window as unknown as Record<string, unknown>;
      const counter = document.querySelector("#counter") as HTMLButtonElement & Record<string, unknown>;
      return {
        name: (document.querySelector("#name") as HTMLInputElement).value,
        weird: (document.querySelector("#weird") as HTMLInputElement).value,
        notes: (document.querySelector("#notes") as HTMLTextAreaElement).value,
        clicks: w.clicks, title: counter.title, dataX: counter['data"x'],
        pwned: w.pwned ?? null, events: w.events, reports: w.reports,
      };
    });
    expect(state).toEqual({
      // A text input drops line breaks from its value; everything else arrives as given.
      name: hostileValue.replace(/[\r\n]/g, ""),
      weird: "quoted selector",
      notes: "",
      clicks: 2,
      title: "Tools page!",
      dataX: 42,
      pwned: null,
      events: 0,
      // opening, #name, weird, (invalid selector: the script ends), #notes, #missing, #counter
      reports: ["good", "good", "good", "good", "", "good"],
    });
    expect(new Set(labels)).toEqual(new Set(["toolContent-k"]));
  });

  it("writes a multi-line value into a text area unchanged", async () => {
    page = await browser.newPage();
    await page.goto(url);
    shellOnto(page, []);
    await insertJS("toolContent-k", [{ selector: "#notes", action: "fill", value: hostileValue }]);
    const notes = await page.evaluate(() => (document.querySelector("#notes") as HTMLTextAreaElement).value);
    expect(notes).toBe(hostileValue.replace(/\r\n/g, "\n"));
  });

  it("runs its steps in a page without the report bridge", async () => {
    page = await browser.newPage();
    await page.goto(url);
    await page.evaluate(() => delete (window as unknown as Record<string, unknown>).ReactNativeWebView);
    shellOnto(page, []);
    await insertJS("toolContent-k", [
      { selector: "#counter", action: "click" },
      { selector: "#name", action: "fill", value: "Ada" },
    ]);
    expect(await page.evaluate(() => [
      (window as unknown as { clicks: number }).clicks,
      (document.querySelector("#name") as HTMLInputElement).value,
    ])).toEqual([2, "Ada"]);
  });
});
