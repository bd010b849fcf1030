// The kiosk page end to end in headless Chromium against a local cloud seeded with the demo
// content: sign-in, the settings screen's pickers, the loading run and its local copy of the
// configuration, live changes of the facility, and saving the visitor settings.
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { mkdirSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Browser, BrowserContext, Locator, Page } from "playwright-core";
import { launchChromium } from "../browser/harness";
import {
  admin, operator, patchDoc, readDoc, seedDocs, seedFiles, sha256, signIn, startKioskSite, storePathOf,
  type Doc, type KioskSite,
} from "./kiosk-support";

/** Where the screenshots go, to be looked at by hand. */
const shots = process.env.KIOSK_SCREENSHOTS ?? join(tmpdir(), "kiosk-e2e-shots");
const VIEWPORT = { width: 1366, height: 1024 };
const LONG = 180_000;

let kiosk: KioskSite;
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

/** The local copy once it satisfies `ok`. */
async function waitUntilCached(ok: (cache: Cache) => boolean): Promise<Cache> {
  let cache: Cache | null = null;
  await expect.poll(async () => {
    cache = await readCache();
    return !!cache && ok(cache);
  }, { timeout: LONG, interval: 250 }).toBe(true);
  return cache!;
}

const ids = (docs: { id: string }[] | undefined) => (docs ?? []).map((doc) => doc.id).sort();

beforeAll(async () => {
  mkdirSync(shots, { recursive: true });
  kiosk = await startKioskSite("kiosk-e2e-");
  adminToken = await signIn(kiosk.cloud, admin);
  browser = await launchChromium();
  context = await browser.newContext({ viewport: VIEWPORT });
  page = await context.newPage();
  page.on("pageerror", (error) => console.error("page error:", error.message));
}, 600_000);

afterAll(async () => {
  await browser?.close();
  await kiosk?.stop();
});

const doneButton = () => page.getByRole("button", { name: "Done" });

/** The box once the fonts are in and it has stood still from one frame to the next (panels animate around it). */
async function restingBox(target: Locator) {
  await page.evaluate(() => document.fonts.ready);
  let last = await target.boundingBox();
  for (let frame = 0; frame < 600; frame++) {
    await page.evaluate(() => new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok))));
    const next = await target.boundingBox();
    if (last && next && next.x === last.x && next.y === last.y && next.width === last.width && next.height === last.height) return next;
    last = next;
  }
  throw new Error(`${target} never stood still`);
}

// One kiosk session, step after step; each test builds on the one before (the file runs in order).
describe("the kiosk page against the local cloud", { timeout: 300_000 }, () => {
  test("the operator signs in and picks the demo facility; the loader reaches done", async () => {
    await page.goto(`${kiosk.server.url}/`);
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

  test("the local copy holds the workspace, the facility and the effective template with every document it refers to", async () => {
    const cache = await waitUntilCached((stored) => stored.templateDocs?.template.id === "tpl-main");
    expect(cache._version).toBe(1);
    expect(cache.workspace?.id).toBe("ws-demo");
    expect(cache.facility?.id).toBe("fac-lobby");

    const bundle = cache.templateDocs!;
    const baseTemplate = seedDocs(kiosk.seed, "templates").get("tpl-main")!;
    const facility = seedDocs(kiosk.seed, "facilities").get("fac-lobby")!;
    const overrides = facility.template as Doc;
    // The facility's overrides are merged in; the rest is the base template's.
    expect(bundle.template.welcome).toMatchObject(overrides.welcome as Doc);
    expect((bundle.template.screensaverMedia as Doc).title).toEqual((overrides.screensaverMedia as Doc).title);
    expect((bundle.template.screensaverMedia as Doc).items).toEqual((baseTemplate.screensaverMedia as Doc).items);
    expect(bundle.template.layoutMap).toEqual(baseTemplate.layoutMap);
    expect(bundle.template.traitMap).toEqual(baseTemplate.traitMap);

    // What the template names, found independently of the page's own walk: ids that appear
    // in the template's (and its trait groups') text.
    const templateText = JSON.stringify(bundle.template);
    const named = (collection: string, text: string) =>
      [...seedDocs(kiosk.seed, collection).keys()].filter((id) => text.includes(`"${id}"`) || text.includes(`|${id}}}`)).sort();
    const traitIds = named("traits2", JSON.stringify(Object.values(baseTemplate.traitMap as Doc)));
    expect(ids(bundle.traits)).toEqual(traitIds);
    expect(traitIds.length).toBeGreaterThan(0);
    const traitsText = JSON.stringify(traitIds.map((id) => seedDocs(kiosk.seed, "traits2").get(id)));
    expect(ids(bundle.media)).toEqual(named("Media", templateText + traitsText));
    expect(ids(bundle.content)).toEqual(named("content", templateText));
    expect(ids(bundle.tools)).toEqual(named("tools", templateText));
    expect(ids(bundle.consents)).toEqual(named("registrationConsents", templateText));
    expect(bundle.media.length).toBeGreaterThan(0);
    expect(bundle.content.length).toBeGreaterThan(0);
    expect(bundle.tools.length).toBeGreaterThan(0);

    // Each document is the stored one.
    for (const [collection, docs] of [["Media", bundle.media], ["content", bundle.content], ["tools", bundle.tools]] as const) {
      const stored = seedDocs(kiosk.seed, collection);
      for (const doc of docs) expect(doc, `${collection}/${doc.id}`).toMatchObject(stored.get(doc.id)!);
    }

    // Every download URL fetches the very bytes seeded at the media's store path.
    const files = seedFiles(kiosk.seed);
    const urls = bundle.media.flatMap((media) => [
      [media.id, media.downloadUrl],
      ...(media.type === "video" ? [[`${media.id} cover`, media.coverDownloadUrl ?? ""]] : []),
    ]);
    for (const [name, url] of urls) {
      const path = storePathOf(url);
      const file = files.get(path);
      expect(file, `${name}: ${path} is a seeded file`).toBeDefined();
      const response = await fetch(url);
      expect(response.status, name).toBe(200);
      expect(sha256(new Uint8Array(await response.arrayBuffer())), name).toBe(sha256(readFileSync(join(kiosk.seed, file!.source))));
    }
    const video = bundle.media.find((media) => media.type === "video");
    expect(video && storePathOf(video.downloadUrl)).toBe(`Workspaces/ws-demo/media/videos/${video?.id}`);
  });

  test("an edit of the facility's template overrides in the cloud reaches the page live", async () => {
    const before = (await readDoc(kiosk.cloud, adminToken, "facilities", "fac-lobby"))!;
    const overrides = before.template as Doc;
    await patchDoc(kiosk.cloud, adminToken, "facilities", "fac-lobby", {
      template: { ...overrides, welcome: { title: { en: "Welcome, live edit" } }, backgroundMedia: "med-photo-space" },
      updated: Date.now(),
      updatedBy: admin.uid,
    });
    // A new run gathers the documents again: the background medium changed, so the old one,
    // named nowhere else, has left the bundle.
    const cache = await waitUntilCached((stored) => (stored.templateDocs?.template.welcome as Doc | undefined)?.title !== undefined &&
      ((stored.templateDocs!.template.welcome as Doc).title as Doc).en === "Welcome, live edit");
    const bundle = cache.templateDocs!;
    expect(bundle.template.backgroundMedia).toBe("med-photo-space");
    expect(ids(bundle.media)).toContain("med-photo-space");
    expect(ids(bundle.media)).not.toContain("med-bg");
    expect((cache.facility?.template as Doc).backgroundMedia).toBe("med-photo-space");
    await expect.poll(() => doneButton().isEnabled(), { timeout: LONG }).toBe(true);
  });

  test("the visitor settings: edit the header on the keyboard, reorder and add a name, save, then Done", async () => {
    const headerField = page.locator("input").first();
    const names = () => page.locator("[data-drag-row] [data-visitor-row] p").allTextContents();
    const key = (button: string) => page.locator(`.simple-keyboard [data-skbtn="${button}"]`);
    const keyboard = page.locator(".simple-keyboard");
    // The keyboard's dialog, backdrop included, has left the page (it would catch the pointer).
    const keyboardGone = async () => {
      await keyboard.waitFor({ state: "detached", timeout: LONG });
      await page.locator("[data-scope='dialog'][data-part='backdrop']").first().waitFor({ state: "detached", timeout: 30_000 });
    };
    await expect.poll(() => headerField.inputValue(), { timeout: LONG }).toBe("Northwind Robotics");
    await expect.poll(names, { timeout: LONG }).toEqual(["Ada Park", "Luis Romero", "Mei Tanaka"]);
    const before = (await readDoc(kiosk.cloud, adminToken, "facilities", "fac-lobby"))!;

    await headerField.click();
    await keyboard.waitFor({ timeout: LONG });
    await page.waitForFunction(() => document.getAnimations().every((animation) => animation.playState !== "running"));
    await page.screenshot({ path: join(shots, "kiosk-keyboard.png") });
    for (const button of ["{space}", "H", "q", "{enter}"]) await key(button).click();
    await keyboardGone();
    expect(await headerField.inputValue()).toBe("Northwind Robotics Hq");
    // Unsaved edits keep "Done" off.
    expect(await doneButton().isEnabled()).toBe(false);

    // Drag the first name onto the last, from rows at rest (the fonts in, the keyboard's dialog gone).
    const from = await restingBox(page.locator("[data-visitor-row]:has-text('Ada Park')"));
    const to = await restingBox(page.locator("[data-visitor-row]:has-text('Mei Tanaka')"));
    await page.mouse.move(from.x + 40, from.y + from.height / 2);
    await page.mouse.down();
    for (let step = 1; step <= 10; step++) {
      await page.mouse.move(from.x + 40, from.y + from.height / 2 + ((to.y - from.y) * step) / 10);
    }
    // Let go once the sorter has taken the last move: the dragged row's hidden slot stands where
    // the last row stood. A release before that drops the row where the sorter last saw it.
    const slot = page.locator("[data-drag-row] [data-visitor-row]:has-text('Ada Park')");
    await expect.poll(() => slot.evaluate((row, y) => Math.abs(row.getBoundingClientRect().y - y) < 1.5, to.y), { timeout: LONG }).toBe(true);
    await page.mouse.up();
    await expect.poll(names, { timeout: LONG }).toEqual(["Luis Romero", "Mei Tanaka", "Ada Park"]);

    // The add field's keyboard adds the name when it closes. The first tap after a drop can go to the
    // sorter, whose guard against the drop's own click outlives the drop on a busy machine: tap again,
    // as a person would.
    for (let tap = 1; ; tap++) {
      await page.getByPlaceholder("Name").first().click();
      const opened = await keyboard.waitFor({ timeout: 10_000 }).then(() => true, () => false);
      if (opened) break;
      if (tap === 5) throw new Error("the add field's keyboard did not open after 5 taps");
    }
    for (const button of ["D", "e", "e", "{enter}"]) await key(button).click();
    await keyboardGone();
    await expect.poll(names, { timeout: LONG }).toEqual(["Luis Romero", "Mei Tanaka", "Ada Park", "Dee"]);
    await page.screenshot({ path: join(shots, "kiosk-edited.png") });

    const pressed = Date.now();
    await page.getByRole("button", { name: "Save" }).click();
    await expect.poll(() => doneButton().isEnabled(), { timeout: LONG }).toBe(true);

    // Only the header and the names changed, with the operator's stamps.
    const after = (await readDoc(kiosk.cloud, adminToken, "facilities", "fac-lobby"))!;
    expect(after.companyName).toBe("Northwind Robotics Hq");
    expect(after.visitorNames).toEqual(["Luis Romero", "Mei Tanaka", "Ada Park", "Dee"]);
    expect(after.updatedBy).toBe(operator.uid);
    expect(after.updated as number).toBeGreaterThanOrEqual(pressed - 60_000);
    expect(after.updated as number).toBeGreaterThan(before.updated as number);
    const rest = (doc: Doc) => {
      const { companyName: _c, visitorNames: _v, updated: _u, updatedBy: _b, ...others } = doc;
      return others;
    };
    expect(rest(after)).toEqual(rest(before));
    // The saved facility comes back live into the local copy.
    await waitUntilCached((stored) => JSON.stringify(stored.facility?.visitorNames) === JSON.stringify(after.visitorNames));
    await page.screenshot({ path: join(shots, "kiosk-saved.png") });

    await doneButton().click();
    await page.getByText("Manage Visitor").waitFor({ state: "detached", timeout: LONG });
    await page.screenshot({ path: join(shots, "kiosk-after-done.png") });
  });
});

// The host's web view reads as Safari to the sign-in client. Whatever it would fetch from outside
// this machine is held unanswered here, as a stalling network holds it.
describe("a web view that reads as Safari, on a network that never answers outside this machine", () => {
  test("the page reaches its sign-in screen and asks nothing of the outside", async () => {
    const safari = await browser.newContext({
      viewport: VIEWPORT,
      userAgent: "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 Safari/605.1.15",
    });
    const outside: string[] = [];
    await safari.route((url) => url.hostname !== "127.0.0.1", (route) => {
      outside.push(route.request().url());   // held: neither answered nor refused
    });
    try {
      const fresh = await safari.newPage();
      await fresh.goto(`${kiosk.server.url}/`);
      await fresh.getByText("Log in to your tessarine account.").waitFor({ timeout: 20_000 });
      expect(outside).toEqual([]);
    } finally {
      await safari.close();
    }
  }, LONG);
});
