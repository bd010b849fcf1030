// The inactivity layer in Chromium with real taps and the browser's clock under test control:
// the time-out dialog as it looks, and taps on it and through portals.
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { build } from "vite";
import react from "@vitejs/plugin-react";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Browser, Page } from "playwright-core";
import { launchChromium, serveFolder } from "./harness";

const frontend = resolve(__dirname, "../..");
const work = mkdtempSync(join(tmpdir(), "session-timeout-"));

// A page holding the three session providers as the kiosk mounts them, a probe that shows the
// status and can start a session, and a button inside a portal.
const entry = `
import { createElement as h } from "react";
import { createRoot } from "react-dom/client";
import { Portal } from "@/components/base";
import { GalleryProviders } from "@/gallery/GalleryProviders";
import { DimensionsProvider, useScale } from "@/src/components/providers/DimensionsProvider";
import { SelectionCountsProvider } from "@/src/components/providers/SelectionCountsProvider";
import { SessionContextProvider, useSession } from "@/src/components/providers/SessionContextProvider";
import { TimeoutProvider, useTimeout } from "@/src/components/providers/TimeoutProvider";

function Probe() {
  const session = useSession();
  const { isIdle } = useTimeout();
  return h("div", { style: { padding: 20 } },
    h("output", { id: "status" }, session.status + (isIdle ? " idle" : "")),
    h("output", { id: "scale" }, String(useScale())),
    h("button", { id: "start", onClick: () => { session.updateStatus("active"); session.updateRouteSteps([{ key: 1, type: "trait" }]); } }, "start"),
    h(Portal, null, h("button", { id: "in-portal", style: { position: "fixed", bottom: 10, left: 10 } }, "in portal")));
}

createRoot(document.getElementById("root")).render(
  h(GalleryProviders, null,
    h(DimensionsProvider, { h: "100vh", w: "100vw" },
      h(SelectionCountsProvider, null,
        h(SessionContextProvider, null,
          h(TimeoutProvider, null, h(Probe)))))));
`;

let server: Awaited<ReturnType<typeof serveFolder>>;
let browser: Browser;

beforeAll(async () => {
  writeFileSync(join(work, "index.html"), `<!doctype html><html><head><meta charset="utf-8"></head><body><div id="root"></div><script type="module" src="./entry.ts"></script></body></html>`);
  writeFileSync(join(work, "entry.ts"), entry);
  await build({
    configFile: false,
    root: work,
    logLevel: "error",
    plugins: [react()],
    // The page lives outside the front end's folder: its bare imports resolve from there.
    resolve: {
      alias: [
        { find: "@", replacement: frontend },
        { find: /^(react|react-dom)(\/.*)?$/, replacement: `${frontend}/node_modules/$1$2` },
      ],
    },
    build: { outDir: join(work, "dist"), emptyOutDir: true },
  });
  server = await serveFolder(join(work, "dist"));
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
  rmSync(work, { recursive: true, force: true });
});

async function openSession(): Promise<Page> {
  const page = await browser.newPage({ viewport: { width: 1366, height: 1000 } });
  await page.clock.install();
  await page.goto(server.url);
  await page.waitForSelector("#scale");
  // The window's size hook loses its first report in a real browser (see the report of this
  // change); a resize makes the window dimensions known.
  await page.setViewportSize({ width: 1366, height: 1024 });
  await expect.poll(() => page.textContent("#scale")).toBe("1.024");
  await page.click("#start");
  await expect.poll(() => page.textContent("#status")).toBe("active");
  return page;
}

const dialog = (page: Page) => page.getByRole("dialog");

describe("time-out dialog in the browser", () => {
  it("opens after five minutes; CONTINUE keeps the session, END ends it", async () => {
    const page = await openSession();
    await page.clock.runFor(30_000);
    await expect.poll(() => page.textContent("#status")).toBe("active idle");
    await page.clock.runFor(270_000);
    await dialog(page).getByText("Are you still there?").waitFor();
    await expect.poll(() => dialog(page).getByText("If so, please continue your session.").isVisible()).toBe(true);
    await page.screenshot({ path: join(tmpdir(), "session-timeout-dialog.png") });

    await dialog(page).getByRole("button", { name: "CONTINUE" }).click();
    await dialog(page).waitFor({ state: "hidden" });
    await expect.poll(() => page.textContent("#status")).toBe("active");

    await page.clock.runFor(300_000);
    await dialog(page).getByRole("button", { name: "END" }).click();
    await expect.poll(() => page.textContent("#status")).toBe("screensaver");
    await page.close();
  });

  it("a tap inside a portal restarts the timers", async () => {
    const page = await openSession();
    await page.clock.runFor(299_000);
    await page.click("#in-portal");
    await page.clock.runFor(2_000);
    expect(await dialog(page).count()).toBe(0);
    expect(await page.textContent("#status")).toBe("active");
    await page.clock.runFor(298_000);
    await dialog(page).getByText("Are you still there?").waitFor();
    await page.close();
  });
});
