// The kiosk page end to end in headless Chromium against a local cloud seeded with the demo
// content: sign-in, the settings screen's pickers, the loading run and its local copy of the
// configuration, live changes of the facility, and saving the visitor settings.
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Browser, BrowserContext, Page } from "playwright-core";
import { launchChromium, serveFolder } from "../browser/harness";
import {
  admin, buildKiosk, generateDemoSeed, localcloudBin, operator, patchDoc, readDoc, seedCloud, seedDocs, seedFiles,
  sha256, signIn, startCloud, storePathOf, type Cloud, type Doc,
} from "./kiosk-support";
import { existsSync } from "node:fs";

/** Where the screenshots go, to be looked at by hand. */
const shots = process.env.KIOSK_SCREENSHOTS ?? join(tmpdir(), "kiosk-e2e-shots");
const VIEWPORT = { width: 1366, height: 1024 };
const LONG = 180_000;

let work: string;
let seed: string;
let server: Awaited<ReturnType<typeof serveFolder>>;
let cloud: Cloud;
let browser: Browser;
let context: BrowserContext;
let page: Page;
let adminToken: string;

type Cache = {
  _version?: number;
  workspace?: Doc & { id: string };
  facility?: Doc & { id: string };
  templateDocs?: {
    template: Doc & { id: string };
    traits: (Doc & { id: string })[];
    media: (Doc & { id: string; downloadUrl: string; coverDownloadUrl?: string })[];
    content: (Doc & { id: string })[];
    tools: (Doc & { id: string })[];
    consents: (Doc & { id: string })[];
  };
};

const readCache = async (): Promise<Cache | null> =>
  JSON.parse((await page.evaluate(() => localStorage.getItem("veltrano-cache"))) ?? "null") as Cache | null;

const ids = (docs: { id: string }[] | undefined) => (docs ?? []).map((doc) => doc.id).sort();

beforeAll(async () => {
  if (!existsSync(localcloudBin)) throw new Error(`localcloud binary not found at ${localcloudBin} (set LOCALCLOUD_BIN)`);
  mkdirSync(shots, { recursive: true });
  work = mkdtempSync(join(tmpdir(), "kiosk-e2e-"));
  seed = join(work, "seed");
  const data = join(work, "data");
  const site = join(work, "site");
  mkdirSync(site);
  generateDemoSeed(seed);
  seedCloud(seed, data);
  server = await serveFolder(site);
  cloud = await startCloud(data, [server.url]);
  buildKiosk(site, cloud.host);
  adminToken = await signIn(cloud, admin);
  browser = await launchChromium();
  context = await browser.newContext({ viewport: VIEWPORT });
  page = await context.newPage();
  page.on("pageerror", (error) => console.error("page error:", error.message));
}, 600_000);

afterAll(async () => {
  await browser?.close();
  await cloud?.stop();
  await server?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

const doneButton = () => page.getByRole("button", { name: "Done" });

// One kiosk session, step after step; each test builds on the one before (the file runs in order).
describe("the kiosk page against the local cloud", { timeout: 300_000 }, () => {
  test("the operator signs in and picks the demo facility; the loader reaches done", async () => {
    await page.goto(`${server.url}/`);
    await page.getByPlaceholder("Enter email...").waitFor({ timeout: LONG });
    await page.getByPlaceholder("Enter email...").fill(operator.email);
    await page.getByPlaceholder("Enter password...").fill(operator.password);
    await page.getByRole("button", { name: "Log in" }).click();
    await page.getByText("Manage Visitor").waitFor({ timeout: LONG });
    // The one live workspace of the operator (the other is archived) becomes current by itself.
    await page.getByText("Harbor Science Center", { exact: true }).waitFor({ timeout: LONG });
    await page.screenshot({ path: join(shots, "kiosk-signed-in.png") });

    await page.getByRole("button", { name: "Select Facility" }).click();
    await page.screenshot({ path: join(shots, "kiosk-facility-menu.png") });
    await page.getByRole("menuitem", { name: /Main Lobby/ }).click();
    await expect.poll(() => doneButton().isEnabled(), { timeout: LONG }).toBe(true);
    await page.screenshot({ path: join(shots, "kiosk-loaded.png") });
  });
});
