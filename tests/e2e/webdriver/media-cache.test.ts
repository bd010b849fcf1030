// The kiosk's media cache in the real host over WebDriver, one installation across host starts:
// a fresh start downloads every media file, a restart finds the operator signed in and downloads
// nothing, a file changed in the cloud is downloaded again alone, offline and with a cloud that
// never answers the start reaches "Done" from the cache, and a download cut off halfway keeps the
// earlier copy. Files are read from disk and the web view's local storage (check.py).
import { spawn, spawnSync, type ChildProcess } from "node:child_process";
import { appendFileSync, copyFileSync, existsSync, readFileSync, writeFileSync } from "node:fs";
import { randomBytes } from "node:crypto";
import { join } from "node:path";
import { By } from "selenium-webdriver";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { freePort, operator, screenshot, startRig, waitFor, type Kiosk, type Profile, type Rig } from "./harness";
import { byButton, doneWhenEnabled, pickFacility, signIn, waitForText } from "./steps";

const changed = "media/images/med-photo-marine.jpg";
const changedSource = "media/photo-marine.jpg";

/** check.py's answer: its output, or its complaint. */
function check(...args: string[]): { ok: boolean; out: string; err: string } {
  const run = spawnSync("python3", [join(__dirname, "check.py"), ...args], { encoding: "utf8" });
  return { ok: run.status === 0, out: run.stdout, err: run.stderr.trim() };
}

let rig: Rig;
let profile: Profile;
let kiosk: Kiosk | undefined;
let proxy: ChildProcess | undefined;
const listings: string[] = [];

/** Every seeded media file on disk with its bytes; returns the listing (path inode mtime). */
async function filesOnDisk(timeoutMs = 300_000): Promise<string> {
  let last = "";
  return waitFor("every media file on disk", () => {
    const result = check("files", rig.seed, profile.appData);
    last = result.err;
    return result.ok && result.out;
  }, timeoutMs, 1000).catch((error) => {
    throw new Error(`${String(error)}: ${last}`);
  });
}

/** The local copy of the configuration points every media file at its local file. */
async function cachePointsAtFiles(): Promise<void> {
  let last = "";
  await waitFor("the local copy with local-file URLs", () => {
    const result = check("cache", rig.seed, profile.appData);
    last = result.err;
    return result.ok;
  }, 60_000, 1000).catch((error) => {
    throw new Error(`${String(error)}: ${last}`);
  });
}

/** Two listings are equal except `changedPath`, which must differ. */
function expectSameFiles(before: string, after: string, changedPath?: string) {
  const a = join(rig.work, "listing-a.txt");
  const b = join(rig.work, "listing-b.txt");
  writeFileSync(a, before);
  writeFileSync(b, after);
  const result = check("same", a, b, ...(changedPath ? [changedPath] : []));
  expect(result.err).toBe("");
  expect(result.ok).toBe(true);
}

/** Makes the seed's photo another size and imports the seed again. */
function changeTheSeededPhoto() {
  appendFileSync(join(rig.seed, changedSource), randomBytes(4096));
  rig.reseed();
}

async function launch(name: string): Promise<Kiosk> {
  kiosk = await rig.launch({ profile, name });
  return kiosk;
}

async function quit() {
  await kiosk?.quit();
  kiosk = undefined;
}

/** A later start: the settings screen without signing in, loading done, files and cache checked. */
async function restartToDone(name: string): Promise<string> {
  const { driver } = await launch(name);
  await waitForText(driver, "Manage Visitor", 180_000).catch((error) => {
    throw new Error(`${name}: no settings screen (is the sign-in kept?): ${String(error)}`);
  });
  expect(await driver.findElements(By.css("input[type=password]"))).toHaveLength(0);
  await doneWhenEnabled(driver);
  const listing = await filesOnDisk(60_000);
  await cachePointsAtFiles();
  await screenshot(driver, `cache-${name}`);
  await quit();
  return listing;
}

const offlineMark = (driver: Kiosk["driver"]) => driver.findElements(By.xpath("//*[normalize-space(.)='Offline' and not(*)]"));

beforeAll(async () => {
  rig = await startRig();
  profile = rig.profile("cache");
});

afterAll(async () => {
  await quit();
  if (proxy && proxy.exitCode === null) proxy.kill("SIGTERM");
  if (rig) rig.cloud.child.kill("SIGCONT");
  await rig?.stop();
});

// One installation, start after start (the file runs in order).
describe("the media cache across host starts", () => {
  test("a fresh start downloads every media file, and the local copy names the local files", async () => {
    const { driver } = await launch("fresh");
    await signIn(driver, operator);
    await pickFacility(driver, "Main Lobby");
    listings.push(await filesOnDisk());
    await doneWhenEnabled(driver);
    await cachePointsAtFiles();
    await screenshot(driver, "cache-fresh");
    expect(await offlineMark(driver)).toHaveLength(0);
    await quit();
  });

  test("a restart finds the operator signed in and the facility chosen, and downloads nothing", async () => {
    listings.push(await restartToDone("restart"));
    expectSameFiles(listings[0], listings[1]);
  });

  test("a file changed in the cloud is downloaded again, and nothing else", async () => {
    changeTheSeededPhoto();
    listings.push(await restartToDone("changed-file"));
    expectSameFiles(listings[1], listings[2], changed);
  });

  test("offline, the start reaches Done from the local copy and the files on disk", async () => {
    await rig.stopCloud();
    listings.push(await restartToDone("offline"));
    expectSameFiles(listings[2], listings[3]);
  });

  test("a cloud that never answers: after its wait the settings screen shows offline, with the kept sign-in and the workspace font", async () => {
    await rig.startCloud();
    rig.cloud.child.kill("SIGSTOP");
    try {
      const { driver, log } = await launch("silent-cloud");
      await waitForText(driver, "Manage Visitor", 180_000);
      await doneWhenEnabled(driver, 120_000);
      await waitFor("the Offline mark", async () => (await offlineMark(driver)).length === 1, 60_000);
      // The user's own document never arrives: the box shows the kept sign-in's account.
      await waitFor("the user box with the signed-in account", async () => {
        const texts = await driver.executeScript("return [...document.querySelectorAll('button')].filter((b) => b.innerText.trim() === 'Logout').map((b) => b.parentElement.innerText)") as string[];
        return texts.length === 1 && texts[0].includes(operator.email);
      }, 60_000);
      // Offline or not, the operator can go on.
      await doneWhenEnabled(driver, 60_000);
      await screenshot(driver, "cache-silent-cloud");
      expect(existsSync(join(profile.appData, "fonts", "DejaVu Serif", "font.json"))).toBe(true);
      expect(log()).not.toContain("Font DejaVu Serif not loaded");
      await quit();
    } finally {
      rig.cloud.child.kill("SIGCONT");
    }
    await rig.stopCloud();
  });

  test("a download cut off halfway keeps the earlier copy and reports the failure", async () => {
    const earlier = join(rig.work, "earlier-copy");
    copyFileSync(join(profile.appData, changed), earlier);
    changeTheSeededPhoto();
    // localcloud on a port of its own, behind a pass-through on the page's port that cuts the
    // changed file's transfer.
    const pagePort = Number(rig.cloud.host.split(":")[1]);
    await rig.startCloud(await freePort());
    let cut = "";
    await waitFor("the pass-through on the page's port", async () => {
      proxy = spawn("python3", [join(__dirname, "cut-proxy.py"), String(pagePort), rig.cloud.host.split(":")[1],
        `Workspaces/ws-demo/${changed.replace(/\.jpg$/, "")}`], { stdio: ["ignore", "pipe", "pipe"] });
      proxy.stdout!.on("data", (chunk: Buffer) => (cut += chunk.toString()));
      // The page's port may still be held a while by connections of the stopped localcloud.
      const up = await waitFor("the pass-through", async () =>
        proxy!.exitCode === null && (await fetch(`http://127.0.0.1:${pagePort}/static/`).then(() => true, () => false)), 10_000, 250)
        .catch(() => false);
      if (!up && proxy.exitCode === null) proxy.kill("SIGTERM");
      return up;
    }, 240_000, 1000);

    const { driver, log } = await launch("cut-download");
    await waitFor("the changed file's transfer to be cut", () => /^cut /m.test(cut), 300_000, 500);
    await waitFor("the page to report the failed sync", () => log().includes("Media sync failed"), 180_000, 500);
    await screenshot(driver, "cache-cut-download");
    expect(readFileSync(join(profile.appData, changed)).equals(readFileSync(earlier))).toBe(true);
    expect(check("files", rig.seed, profile.appData).err).toBe(`${changed} differs from the seeded photo-marine.jpg`);
    expect(await driver.findElements(byButton("Done"))).toHaveLength(1);
    await quit();
  }, 900_000);
});
