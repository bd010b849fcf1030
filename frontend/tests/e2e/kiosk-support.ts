// Shared pieces of the kiosk page's end-to-end tests: the demo content seeded into a local cloud
// on a free port, the kiosk page built against it, and direct reads and writes of the cloud's
// documents with an administrator's token.
import { execFileSync, spawn, type ChildProcess } from "node:child_process";
import { createHash } from "node:crypto";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { serveFolder } from "../browser/harness";

export const frontend = resolve(__dirname, "../..");
export const repo = resolve(frontend, "..");
export const localcloudBin = resolve(frontend, process.env.LOCALCLOUD_BIN ?? "../build/bin/localcloud");
export const project = "demo-veltrano";

export const operator = { email: "operator@veltrano.test", password: "operator-kiosk-e2e", uid: "demo-operator" };
export const admin = { email: "admin@veltrano.test", password: "admin-kiosk-e2e", uid: "demo-admin" };

const seedEnv = () => ({
  ...process.env,
  LOCALCLOUD_DEMO_OPERATOR_PASSWORD: operator.password,
  LOCALCLOUD_DEMO_ADMIN_PASSWORD: admin.password,
});

/** Writes the complete demo seed (documents and generated media) into `seedDir`. */
export function generateDemoSeed(seedDir: string): void {
  execFileSync(join(repo, "demo", "generate-media.sh"), [seedDir], { stdio: ["ignore", "ignore", "inherit"] });
}

/** Imports a seed folder into a data folder, with this test's account passwords. */
export function seedCloud(seedDir: string, dataDir: string): void {
  execFileSync(localcloudBin, ["seed", seedDir, "--data", dataDir], { env: seedEnv(), stdio: ["ignore", "ignore", "inherit"] });
}

export type Cloud = { host: string; url: string; child: ChildProcess; stop: () => Promise<void> };

/** Starts `localcloud serve` on a port the OS picks; resolves once it listens. */
export function startCloud(dataDir: string, origins: string[] = [], port = 0): Promise<Cloud> {
  const args = ["serve", "--port", String(port), "--data", dataDir, "--project", project];
  for (const origin of origins) args.push("--allow-origin", origin);
  const child = spawn(localcloudBin, args, { stdio: ["ignore", "pipe", "inherit"] });
  const exited = new Promise<void>((ok) => child.once("exit", () => ok()));
  const stop = async () => {
    if (child.exitCode === null && child.signalCode === null) child.kill("SIGTERM");
    await exited;
  };
  return new Promise((ok, fail) => {
    let seen = "";
    child.stdout!.on("data", (chunk: Buffer) => {
      seen += chunk.toString();
      const match = /listening on http:\/\/(127\.0\.0\.1:\d+)/.exec(seen);
      if (match) ok({ host: match[1], url: `http://${match[1]}`, child, stop });
    });
    child.once("exit", (code) => fail(new Error(`localcloud exited with ${code}: ${seen}`)));
  });
}

/** Builds the kiosk page (demo mode) into `outDir`, talking to the cloud at `cloudHost`. */
export function buildKiosk(outDir: string, cloudHost: string): void {
  for (let attempt = 1; ; attempt++) {
    try {
      buildKioskOnce(outDir, cloudHost);
      return;
    } catch (error) {
      // Vite runs one build of a project at a time; another test file's or developer's may hold it.
      const text = String((error as { stderr?: Buffer }).stderr ?? error);
      if (!/another Vite build process/.test(text) || attempt >= 60) throw new Error(text);
      execFileSync("sleep", ["5"]);
    }
  }
}

function buildKioskOnce(outDir: string, cloudHost: string): void {
  execFileSync("npx", ["vite", "build", "--mode", "demo", "--logLevel", "error", "--outDir", outDir, "--emptyOutDir"], {
    cwd: frontend,
    stdio: ["ignore", "inherit", "pipe"],
    // Settings in the environment win over .env.demo.
    // A test build: the inactivity timers can be shortened through local storage (VITE_TEST_TIMERS).
    // NODE_ENV is the test runner's ("test"), under which Vite would make a development build (no
    // analytics, no context-menu block, React's development build): the page under test is built
    // as the shipped one is.
    env: {
      ...process.env, NODE_ENV: "production", VITE_CLOUD_EMULATOR_HOST: cloudHost, VITE_FONTS_API_URL: `http://${cloudHost}/fonts/`,
      VITE_TEST_TIMERS: "1",
    },
  });
}

/** The demo kiosk as a test drives it: a seeded cloud, and the page built for it and served on loopback. */
export type KioskSite = {
  /** The test's own folder; `seed` and `site` lie inside it. */
  work: string;
  seed: string;
  site: string;
  server: Awaited<ReturnType<typeof serveFolder>>;
  cloud: Cloud;
  /** Stops the cloud and the server and removes the folder. */
  stop: () => Promise<void>;
};

/** Seeds the demo into a fresh folder named after `prefix`, starts its cloud and serves the page built for it. */
export async function startKioskSite(prefix: string): Promise<KioskSite> {
  if (!existsSync(localcloudBin)) throw new Error(`localcloud binary not found at ${localcloudBin} (set LOCALCLOUD_BIN)`);
  const work = mkdtempSync(join(tmpdir(), prefix));
  const seed = join(work, "seed");
  const data = join(work, "data");
  const site = join(work, "site");
  let server: KioskSite["server"] | undefined;
  let cloud: Cloud | undefined;
  const stop = async () => {
    await cloud?.stop();
    await server?.close();
    rmSync(work, { recursive: true, force: true });
  };
  try {
    mkdirSync(site);
    generateDemoSeed(seed);
    seedCloud(seed, data);
    server = await serveFolder(site);
    cloud = await startCloud(data, [server.url]);
    buildKiosk(site, cloud.host);
    return { work, seed, site, server, cloud, stop };
  } catch (error) {
    await stop();
    throw error;
  }
}

/** An ID token of the account, from the cloud's sign-in endpoint. */
export async function signIn(cloud: Cloud, account: { email: string; password: string }): Promise<string> {
  const response = await fetch(`${cloud.url}/identitytoolkit.googleapis.com/v1/accounts:signInWithPassword?key=e2e`, {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify({ email: account.email, password: account.password, returnSecureToken: true }),
  });
  if (!response.ok) throw new Error(`sign-in of ${account.email} failed: ${response.status} ${await response.text()}`);
  return ((await response.json()) as { idToken: string }).idToken;
}

export type Doc = Record<string, unknown>;

export async function readDoc(cloud: Cloud, token: string, collection: string, id: string): Promise<Doc | null> {
  const response = await fetch(`${cloud.url}/v1/documents/${encodeURIComponent(collection)}/${encodeURIComponent(id)}`, {
    headers: { authorization: `Bearer ${token}` },
  });
  if (!response.ok) throw new Error(`read of ${collection}/${id} failed: ${response.status} ${await response.text()}`);
  const body = (await response.json()) as { exists: boolean; data: Doc | null };
  return body.exists ? body.data : null;
}

/** Updates named top-level fields through the serving process, so live listeners see it. */
export async function patchDoc(cloud: Cloud, token: string, collection: string, id: string, data: Doc): Promise<void> {
  const response = await fetch(`${cloud.url}/v1/documents/${encodeURIComponent(collection)}/${encodeURIComponent(id)}`, {
    method: "PATCH",
    headers: { authorization: `Bearer ${token}`, "content-type": "application/json" },
    body: JSON.stringify({ data }),
  });
  if (!response.ok) throw new Error(`update of ${collection}/${id} failed: ${response.status} ${await response.text()}`);
}

/** The seed's documents of one collection, by id. */
export function seedDocs(seedDir: string, collection: string): Map<string, Doc> {
  const dir = join(seedDir, "documents", collection);
  const docs = new Map<string, Doc>();
  for (const file of readdirSync(dir).filter((name) => name.endsWith(".json")).sort()) {
    docs.set(file.replace(/\.json$/, ""), JSON.parse(readFileSync(join(dir, file), "utf8")) as Doc);
  }
  return docs;
}

export type SeedFile = { path: string; source: string; contentType: string };

/** The seed's stored files by store path. */
export function seedFiles(seedDir: string): Map<string, SeedFile> {
  const list = JSON.parse(readFileSync(join(seedDir, "files.json"), "utf8")) as SeedFile[];
  return new Map(list.map((file) => [file.path, file]));
}

export const sha256 = (bytes: Uint8Array) => createHash("sha256").update(bytes).digest("hex");

/** The store path a file-store download URL names. */
export function storePathOf(url: string): string {
  const match = /\/v0\/b\/[^/]+\/o\/([^?]+)\?/.exec(url);
  if (!match) throw new Error(`not a file-store download URL: ${url}`);
  return decodeURIComponent(match[1]);
}

/** Waits for a condition without ever failing on time alone before `timeoutMs` (generous). */
export async function waitUntil<T>(what: string, probe: () => Promise<T | undefined | null | false> | T | undefined | null | false, timeoutMs = 180_000): Promise<T> {
  const end = Date.now() + timeoutMs;
  let last: unknown;
  for (;;) {
    try {
      const value = await probe();
      if (value) return value;
    } catch (error) {
      last = error;
    }
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}${last ? `: ${String(last)}` : ""}`);
    await new Promise((ok) => setTimeout(ok, 250));
  }
}
