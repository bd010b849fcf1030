// The sign-in gate end to end: the gallery's gate section built against a local cloud on a free
// port, driven in headless Chromium with the real account, function and file clients.
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { execFileSync, spawn, type ChildProcess } from "node:child_process";
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import type { Browser, Page } from "playwright-core";
import { launchChromium, serveFolder } from "../browser/harness";

const frontend = resolve(__dirname, "../..");
const localcloudBin = resolve(frontend, process.env.LOCALCLOUD_BIN ?? "../build/bin/localcloud");
const project = "demo-veltrano";
const operator = { email: "operator@veltrano.test", password: "operator-e2e-pass" };
const admin = { email: "admin@veltrano.test", password: "admin-e2e-pass" };

// A 1 x 1 transparent PNG.
const tilePng = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==",
  "base64",
);

let work: string;
let server: Awaited<ReturnType<typeof serveFolder>>;
let cloud: ChildProcess | undefined;
let browser: Browser;

function writeSeed(dir: string) {
  const doc = (collection: string, id: string, fields: object) => {
    mkdirSync(join(dir, "documents", collection), { recursive: true });
    writeFileSync(join(dir, "documents", collection, `${id}.json`), JSON.stringify(fields));
  };
  const stamps = { created: 1, createdBy: "seed", updated: 1, updatedBy: "seed" };
  const workspace = { scope: "qyx", isArchived: false, userById: {}, pendingUserByEmail: {}, traitTagById: {}, ...stamps };
  doc("Workspace", "ws-member", { ...workspace, title: "Member Space", userIds: ["u-op"] });
  doc("Workspace", "ws-other", { ...workspace, title: "Other Space", userIds: [] });
  doc("Workspace", "ws-archived", { ...workspace, title: "Archived Space", isArchived: true, userIds: ["u-op"] });
  // The document claims administrator rights; only the token may grant them.
  doc("users", "u-op", { email: operator.email, name: "Demo Operator", isAdmin: true, ...stamps });
  doc("facilities", "f-own", { title: "Lobby", workspaceId: "ws-member", hasImage: true, ...stamps });
  doc("facilities", "f-missing", { title: "Annex", workspaceId: "ws-member", hasImage: true, ...stamps });
  doc("facilities", "f-plain", { title: "Cafe", workspaceId: "ws-member", ...stamps });
  doc("facilities", "f-foreign", { title: "Elsewhere", workspaceId: "ws-other", ...stamps });
  writeFileSync(join(dir, "tile.png"), tilePng);
  writeFileSync(
    join(dir, "files.json"),
    JSON.stringify([{ path: "Workspaces/ws-member/facilities/f-own/image", source: "tile.png", contentType: "image/png" }]),
  );
  writeFileSync(
    join(dir, "users.json"),
    JSON.stringify([
      { email: operator.email, passwordEnv: "E2E_OPERATOR_PASSWORD", uid: "u-op" },
      { email: admin.email, passwordEnv: "E2E_ADMIN_PASSWORD", uid: "u-ad", admin: true },
    ]),
  );
}

async function startCloud(data: string, origin: string): Promise<string> {
  const child = spawn(localcloudBin, ["serve", "--port", "0", "--data", data, "--allow-origin", origin, "--project", project], {
    stdio: ["ignore", "pipe", "inherit"],
  });
  cloud = child;
  return new Promise((ok, fail) => {
    let seen = "";
    child.stdout!.on("data", (chunk: Buffer) => {
      seen += chunk.toString();
      const match = /listening on http:\/\/(127\.0\.0\.1:\d+)/.exec(seen);
      if (match) ok(match[1]);
    });
    child.on("exit", (code) => fail(new Error(`localcloud exited with ${code}`)));
  });
}

async function buildPage(outDir: string, cloudHost: string) {
  // Vite takes VITE_* settings from the environment; they are set for this build only.
  const settings: Record<string, string> = {
    VITE_CLOUD_EMULATOR_HOST: cloudHost,
    VITE_FIREBASE_API_KEY: "local-e2e-key",
    VITE_FIREBASE_PROJECT_ID: project,
    VITE_FIREBASE_AUTH_DOMAIN: "127.0.0.1",
    VITE_FIREBASE_STORAGE_BUCKET: `${project}.appspot.com`,
  };
  const saved = Object.fromEntries(Object.keys(settings).map((name) => [name, process.env[name]]));
  Object.assign(process.env, settings);
  try {
    const { build } = await import("vite");
    await build({
      configFile: join(frontend, "vite.gallery.config.ts"),
      root: frontend,
      logLevel: "error",
      build: { outDir, emptyOutDir: true },
    });
  } finally {
    for (const [name, value] of Object.entries(saved)) {
      if (value === undefined) delete process.env[name];
      else process.env[name] = value;
    }
  }
  // Sign-out loads "/": serve the gallery there as well.
  copyFileSync(join(outDir, "gallery", "index.html"), join(outDir, "index.html"));
}

beforeAll(async () => {
  if (!existsSync(localcloudBin)) throw new Error(`localcloud binary not found at ${localcloudBin} (set LOCALCLOUD_BIN)`);
  work = mkdtempSync(join(tmpdir(), "auth-e2e-"));
  const seed = join(work, "seed");
  const data = join(work, "data");
  const page = join(work, "page");
  mkdirSync(page);
  writeSeed(seed);
  execFileSync(localcloudBin, ["seed", seed, "--data", data], {
    env: { ...process.env, E2E_OPERATOR_PASSWORD: operator.password, E2E_ADMIN_PASSWORD: admin.password },
  });
  server = await serveFolder(page);
  const cloudHost = await startCloud(data, server.url);
  await buildPage(page, cloudHost);
  browser = await launchChromium();
}, 600_000);

afterAll(async () => {
  await browser?.close();
  cloud?.kill("SIGTERM");
  await server?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

async function openGate(read = ""): Promise<Page> {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(`${server.url}/gallery/?section=auth-gate${read ? `&read=${read}` : ""}`);
  await page.getByPlaceholder("Enter email...").waitFor({ timeout: 120_000 });
  return page;
}

async function logIn(page: Page, account: { email: string; password: string }) {
  await page.getByPlaceholder("Enter email...").fill(account.email);
  await page.getByPlaceholder("Enter password...").fill(account.password);
  await page.getByRole("button", { name: "Log in" }).click();
}

const text = (page: Page, id: string) => page.getByTestId(id).innerText();
const waitForText = (page: Page, id: string, expected: string) =>
  expect.poll(() => text(page, id), { timeout: 120_000 }).toBe(expected);

// Generous limits: the machine may be busy with other builds.
describe("the sign-in gate against the local cloud", { timeout: 300_000 }, () => {
  test("the operator signs in, is no administrator, and lists and reads only their workspaces", async () => {
    const page = await openGate("ws-other");
    await logIn(page, operator);
    await waitForText(page, "user", "Demo Operator");
    expect(await text(page, "admin")).toBe("false");
    await waitForText(page, "workspaces", "Member Space");
    await waitForText(page, "read-once", "permission-denied");
    await waitForText(page, "read-live", "error null");
    await page.context().close();
  });

  test("the administrator flag comes from the token", async () => {
    const page = await openGate("ws-other");
    await logIn(page, admin);
    await waitForText(page, "admin", "true");
    await waitForText(page, "workspaces", "Member Space, Other Space");
    await waitForText(page, "read-once", "ok Other Space");
    await waitForText(page, "read-live", "success Other Space");
    await page.context().close();
  });

  test("facility tiles come from the file store, a missing one falls back to the default tile", async () => {
    const page = await openGate();
    await page.goto(`${server.url}/gallery/?section=auth-gate&facilities=ws-member`);
    await logIn(page, operator);
    await page.getByTestId("facilities").waitFor({ timeout: 120_000 });
    const lines = (await text(page, "facilities")).split("\n").map((line) => line.split(" "));
    expect(lines.map(([title]) => title)).toEqual(["Annex", "Cafe", "Lobby"]);
    const urls = Object.fromEntries(lines);
    expect(urls.Annex).toMatch(/\/assets\/default_tile-[\w-]+\.png$/);
    expect(urls.Cafe).toBe(urls.Annex);
    expect(urls.Lobby).toContain("alt=media");
    const fetched = await page.evaluate(async (url) => {
      const response = await fetch(url);
      return { status: response.status, size: (await response.arrayBuffer()).byteLength };
    }, urls.Lobby);
    expect(fetched).toEqual({ status: 200, size: tilePng.length });
    await page.context().close();
  });

  test("a wrong password shows Invalid credentials and keeps the form", async () => {
    const page = await openGate();
    await logIn(page, { email: operator.email, password: "not-the-password" });
    await page.getByText("Invalid credentials").waitFor({ timeout: 120_000 });
    expect(await page.getByPlaceholder("Enter email...").inputValue()).toBe(operator.email);
    expect(await page.getByPlaceholder("Enter password...").inputValue()).toBe("not-the-password");
    await page.context().close();
  });

  test("a password reset lands in the outbox and shows Email Sent; an unknown address stays on the form", async () => {
    const page = await openGate();
    await page.getByPlaceholder("Enter email...").fill("nobody@veltrano.test");
    await page.getByRole("button", { name: "Forgot Password?" }).click();
    await page.getByText("Could not find an account with that email").waitFor({ timeout: 120_000 });
    expect(await page.getByText("Email Sent", { exact: true }).count()).toBe(0);
    await page.getByPlaceholder("Enter email...").fill(admin.email);
    await page.getByRole("button", { name: "Forgot Password?" }).click();
    await page.getByText("Email Sent", { exact: true }).waitFor({ timeout: 120_000 });
    const outbox = execFileSync(localcloudBin, ["outbox", "--data", join(work, "data")]).toString();
    const mails = outbox.trim().split("\n").filter(Boolean).map((line) => JSON.parse(line) as { email: string; requestType: string });
    expect(mails.map((mail) => [mail.email, mail.requestType])).toEqual([[admin.email, "PASSWORD_RESET"]]);
    await page.context().close();
  });

  test("a sign-in an earlier build kept in the client's indexed database stays signed in, moved to local storage", async () => {
    const page = await openGate();
    await logIn(page, operator);
    await waitForText(page, "user", "Demo Operator");
    const store = { name: "firebaseLocalStorageDb", objects: "firebaseLocalStorage" };
    // Where an earlier build kept the sign-in: a record of the client's indexed database, nothing in local storage.
    await page.evaluate(async ({ name, objects }) => {
      const key = Object.keys(localStorage).find((k) => k.startsWith("firebase:authUser:"))!;
      const value = JSON.parse(localStorage.getItem(key)!);
      await new Promise<void>((done, fail) => {
        const open = indexedDB.open(name, 1);
        open.onupgradeneeded = () => open.result.createObjectStore(objects, { keyPath: "fbase_key" });
        open.onerror = () => fail(open.error);
        open.onsuccess = () => {
          const tx = open.result.transaction(objects, "readwrite");
          tx.objectStore(objects).put({ fbase_key: key, value });
          tx.oncomplete = () => (open.result.close(), done());
          tx.onerror = () => fail(tx.error);
        };
      });
      localStorage.removeItem(key);
      localStorage.removeItem("veltrano-sign-in-moved");
    }, store);
    await page.reload();
    await waitForText(page, "user", "Demo Operator");
    await expect.poll(() => page.evaluate(() => localStorage.getItem("veltrano-sign-in-moved")), { timeout: 60_000 }).toBe("1");
    const kept = await page.evaluate(async ({ name, objects }) => {
      const records = await new Promise<number>((done, fail) => {
        const open = indexedDB.open(name, 1);
        open.onerror = () => fail(open.error);
        open.onsuccess = () => {
          const count = open.result.transaction(objects).objectStore(objects).count();
          count.onsuccess = () => (open.result.close(), done(count.result));
          count.onerror = () => fail(count.error);
        };
      });
      return { local: Object.keys(localStorage).filter((k) => k.startsWith("firebase:authUser:")).length, records };
    }, store);
    expect(kept).toEqual({ local: 1, records: 0 });
    await page.context().close();
  });

  test("sign-out returns to the form, forgets the current workspace and keeps the configuration cache", async () => {
    const page = await openGate();
    await logIn(page, operator);
    await waitForText(page, "user", "Demo Operator");
    await page.evaluate(() => {
      localStorage.setItem("current-workspace", JSON.stringify("ws-member"));
      localStorage.setItem("veltrano-cache", JSON.stringify({ workspace: { id: "ws-member" } }));
    });
    await Promise.all([page.waitForURL(`${server.url}/`), page.getByRole("button", { name: "Logout" }).click()]);
    await page.locator('[data-testid="auth-gate"]').getByPlaceholder("Enter email...").waitFor({ timeout: 120_000 });
    const stored = await page.evaluate(() => [localStorage.getItem("current-workspace"), localStorage.getItem("veltrano-cache")]);
    expect(stored).toEqual([null, JSON.stringify({ workspace: { id: "ws-member" } })]);
    await page.context().close();
  });
});
