// The header strip of a tool window, built and shown in Chromium at a tool window's width.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Browser } from "playwright-core";
import { launchChromium, serveFolder } from "./harness";
import { viteBuild } from "./tools-build";

const frontend = resolve(__dirname, "../..");
const outDir = mkdtempSync(join(tmpdir(), "tool-header-"));
let server: Awaited<ReturnType<typeof serveFolder>>;
let browser: Browser;

beforeAll(async () => {
  viteBuild(frontend, outDir);
  server = await serveFolder(outDir);
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
  rmSync(outDir, { recursive: true, force: true });
});

/** The host's bridge object as the shell injects it into its own pages, recording each call. */
function hostBridge(windowLabel: string) {
  const w = window as unknown as Record<string, unknown>;
  const calls: unknown[] = [];
  w.calls = calls;
  w.__VELTRANO__ = {
    windowLabel, webviewLabel: `toolTitle-${windowLabel}`,
    invoke: async (name: string, args: unknown) => (calls.push([name, args]), null),
    listen: async () => 1, unlisten: async () => undefined, convertFileSrc: (p: string) => p,
  };
}

describe("tool header page", () => {
  it("shows the title as written and hides its own window from the close button", async () => {
    const title = "Fees & #1 100%";
    const page = await browser.newPage({ viewport: { width: 1296, height: 80 } });
    await page.addInitScript(hostBridge, "4f1c0de");
    await page.goto(`${server.url}/tool-header/?title=${encodeURIComponent(title)}`);
    const button = page.getByRole("button", { name: `Close ${title}` });
    await button.waitFor();
    const heading = page.getByText(title, { exact: true });
    const [headingBox, buttonBox] = [await heading.boundingBox(), await button.boundingBox()];
    expect(headingBox!.x).toBeGreaterThanOrEqual(19);
    expect(headingBox!.x).toBeLessThan(22);
    expect(1296 - (buttonBox!.x + buttonBox!.width)).toBeGreaterThanOrEqual(19);
    expect(1296 - (buttonBox!.x + buttonBox!.width)).toBeLessThan(22);
    expect(Math.abs(headingBox!.y + headingBox!.height / 2 - 40)).toBeLessThan(2);
    await page.screenshot({ path: join(tmpdir(), "tool-header.png") });
    await button.click();
    await expect.poll(() => page.evaluate(() => (window as unknown as { calls: unknown[] }).calls))
      .toEqual([["window.hide", { label: "4f1c0de" }]]);
  });
});
