// The kiosk in the real host, driven over WebDriver: an X server of its own (Xvfb), localcloud
// seeded with the demo content, the kiosk page built for that cloud and compiled into a host with
// automation support, and WebKitWebDriver starting that host with `--automation` for each session.
// Tests find elements, tap, type, run scripts and take screenshots in the very window, page and
// app://localhost origin that users see. Everything listens on loopback only.
//
//   const rig = await startRig();                       // Xvfb, cloud, page and host
//   const kiosk = await rig.launch();                   // WebKitWebDriver + host, one session
//   await signIn(kiosk.driver, operator); ... await kiosk.quit(); await rig.stop();
//
// Settings (environment): WEBDRIVER_E2E_BUILD (the host's build folder, default build/webdriver-host
// of the repository), WEBDRIVER_E2E_OUT (screenshots and logs, default <build>/out), LOCALCLOUD_BIN.
import { execFileSync, spawn, type ChildProcess } from "node:child_process";
import {
  createWriteStream, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, readlinkSync, rmSync, writeFileSync,
} from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { Builder, type WebDriver, type WebElement } from "selenium-webdriver";
import {
  buildKiosk, generateDemoSeed, localcloudBin, repo, seedCloud, startCloud, type Cloud,
} from "../../../frontend/tests/e2e/kiosk-support";

export { admin, operator } from "../../../frontend/tests/e2e/kiosk-support";

/** The name the host gives its automation sessions; a session must ask for exactly this browser. */
export const browserName = "Tessarine-Veltrano";
/** The application-data folder's name below XDG_DATA_HOME. */
export const appIdentifier = "com.brindova.desktop-application-veltrano";

export const buildDir = resolve(process.env.WEBDRIVER_E2E_BUILD ?? join(repo, "build", "webdriver-host"));
export const outDir = resolve(process.env.WEBDRIVER_E2E_OUT ?? join(buildDir, "out"));

const sleep = (ms: number) => new Promise<void>((ok) => setTimeout(ok, ms));

/** The window shapes a suite runs at: both, unless `variable` names some ("1920x1080", "1080x1920", comma-separated). */
export function windowShapes(variable: string): { width: number; height: number }[] {
  return (process.env[variable] ?? "1920x1080,1080x1920").split(",").map((text) => {
    const [width, height] = text.split("x").map(Number);
    if (!(width > 0 && height > 0)) throw new Error(`${variable}: "${text}" is not a window shape like 1920x1080`);
    return { width, height };
  });
}

/** Polls until `probe` gives a truthy value; fails after `timeoutMs` with what it last saw. */
export async function waitFor<T>(what: string, probe: () => Promise<T | undefined | null | false> | T | undefined | null | false,
  timeoutMs = 120_000, intervalMs = 200): Promise<T> {
  const end = Date.now() + timeoutMs;
  let last: unknown;
  for (;;) {
    try {
      const value = await probe();
      if (value) return value;
    } catch (error) {
      last = error;
    }
    if (Date.now() > end) throw new Error(`timed out after ${timeoutMs} ms waiting for ${what}${last ? `: ${String(last)}` : ""}`);
    await sleep(intervalMs);
  }
}

/** A loopback port that was free a moment ago. */
/**
 * A free loopback port below the system's range for outgoing connections (32768 and up): a port of
 * that range, freed while a cloud restarts on it, can be taken meanwhile by any outgoing connection.
 */
export async function freePort(): Promise<number> {
  for (let attempt = 0; attempt < 200; attempt++) {
    const port = 20_000 + Math.floor(Math.random() * 12_000);
    const free = await new Promise<boolean>((ok) => {
      const server = createServer();
      server.once("error", () => ok(false));
      server.listen(port, "127.0.0.1", () => server.close(() => ok(true)));
    });
    if (free) return port;
  }
  throw new Error("no free loopback port between 20000 and 32000");
}

const alive = (pid: number | undefined) => {
  if (!pid) return false;
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
};

/** Ends a child process politely, then for good; resolves once it is gone. */
async function stopProcess(child: ChildProcess | undefined, graceMs = 10_000): Promise<void> {
  if (!child || child.exitCode !== null || child.signalCode !== null) return;
  const exited = new Promise<void>((ok) => child.once("exit", () => ok()));
  child.kill("SIGTERM");
  const late = setTimeout(() => child.kill("SIGKILL"), graceMs);
  await exited;
  clearTimeout(late);
}

// ---- the X server ----

export type Display = { display: string; width: number; height: number; stop: () => Promise<void> };

/** Xvfb on a display number it picks itself; `-noreset`, else back-to-back sessions fail now and then. */
export async function startDisplay(width = 1366, height = 1024): Promise<Display> {
  const xvfb = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", `${width}x${height}x24`, "-nolisten", "tcp", "-noreset"], {
    stdio: ["ignore", "ignore", "pipe", "pipe"],
  });
  let number = "";
  let errors = "";
  xvfb.stdio[3]!.on("data", (chunk: Buffer) => (number += chunk.toString()));
  xvfb.stderr!.on("data", (chunk: Buffer) => (errors += chunk.toString()));
  const display = `:${await waitFor("the X server", () => number.includes("\n") && number.trim(), 30_000, 50).catch((error) => {
    xvfb.kill("SIGKILL");
    throw new Error(`${String(error)}; Xvfb said: ${errors.slice(-500)}`);
  })}`;
  return { display, width, height, stop: () => stopProcess(xvfb) };
}

/** A picture of the whole X screen (every window, as the X server holds it), saved as PNG. */
export function xScreenshot(display: string, name: string): string {
  mkdirSync(outDir, { recursive: true });
  const file = join(outDir, `${name}.png`);
  execFileSync("import", ["-display", display, "-window", "root", file], { stdio: ["ignore", "ignore", "inherit"] });
  return file;
}

export type XWindow = { id: string; x: number; y: number; width: number; height: number };

/** The shown top-level windows of a process, with where they stand on the screen. */
export function xWindowsOf(display: string, pid: number): XWindow[] {
  const env = { ...process.env, DISPLAY: display };
  let ids: string[] = [];
  try {
    ids = execFileSync("xdotool", ["search", "--onlyvisible", "--pid", String(pid)], { env, encoding: "utf8" }).split("\n").filter(Boolean);
  } catch {
    return [];   // none found
  }
  return ids.map((id) => {
    const info = execFileSync("xwininfo", ["-id", id], { env, encoding: "utf8" });
    const field = (name: string) => Number(new RegExp(`${name}:\\s+(-?\\d+)`).exec(info)?.[1] ?? NaN);
    return { id, x: field("Absolute upper-left X"), y: field("Absolute upper-left Y"), width: field("Width"), height: field("Height") };
  });
}

/** A picture of one X window as the X server holds it (its web views and all), saved as PNG. */
export function xWindowScreenshot(display: string, windowId: string, name: string): string {
  mkdirSync(outDir, { recursive: true });
  const file = join(outDir, `${name}.png`);
  execFileSync("import", ["-display", display, "-window", windowId, file], { stdio: ["ignore", "ignore", "inherit"] });
  return file;
}

/** A tap with real X input events (pointer press and release) at a point of the screen. */
export function xTap(display: string, point: { x: number; y: number }): void {
  execFileSync("xdotool", ["mousemove", String(Math.round(point.x)), String(Math.round(point.y)), "click", "1"], {
    env: { ...process.env, DISPLAY: display }, stdio: ["ignore", "ignore", "inherit"],
  });
}

/** Where the centre of an element of the current window handle stands on the screen. */
export async function centreOnScreen(driver: WebDriver, element: WebElement): Promise<{ x: number; y: number }> {
  const box = await element.getRect();
  const window = await driver.manage().window().getRect();
  const ratio = Number(await driver.executeScript("return window.devicePixelRatio")) || 1;
  return { x: window.x + (box.x + box.width / 2) * ratio, y: window.y + (box.y + box.height / 2) * ratio };
}

// A paint of one nearly transparent pixel in the corner, gone two frames later.
const pokePaint = `const p = document.createElement("div");
p.setAttribute("aria-hidden", "true");
p.style.cssText = "position:fixed;left:0;top:0;width:1px;height:1px;background:rgba(0,0,0,0.004);z-index:2147483647;pointer-events:none";
document.documentElement.appendChild(p);
requestAnimationFrame(() => requestAnimationFrame(() => p.remove()));`;

/**
 * The web view's own picture of the current window handle (page content only), saved as PNG.
 * This driver answers Take Screenshot after the page's next paint, and a page at rest never
 * paints: while the picture is not there, a pixel of the page's corner is nudged (invisibly).
 */
export async function screenshot(driver: WebDriver, name: string, timeoutMs = 60_000): Promise<string> {
  mkdirSync(outDir, { recursive: true });
  const file = join(outDir, `${name}.png`);
  let picture: string | undefined;
  let failure: unknown;
  const taking = driver.takeScreenshot().then((data) => (picture = data), (error) => (failure = error ?? "failed"));
  const end = Date.now() + timeoutMs;
  await Promise.race([taking, sleep(300)]);
  while (picture === undefined && failure === undefined && Date.now() < end) {
    await driver.executeScript(pokePaint).catch(() => undefined);
    await Promise.race([taking, sleep(1000)]);
  }
  if (failure !== undefined) throw new Error(`screenshot ${name} failed: ${String(failure)}`);
  if (picture === undefined) throw new Error(`screenshot ${name}: no picture within ${timeoutMs} ms`);
  writeFileSync(file, Buffer.from(picture, "base64"));
  return file;
}

// ---- the host ----

export type HostBuild = { exe: string; plainExe: string };

/** The builds this run has made already (build folder and cloud address). */
const hostsBuilt = new Set<string>();

/**
 * Builds the kiosk page for the cloud at `cloudHost` and compiles it into the host (and into the
 * host as a release build has it, without automation), incrementally in `buildDir`.
 */
export function buildHost(cloudHost: string, dir = buildDir): HostBuild {
  const built = { exe: join(dir, "bin", "tessarine-veltrano"), plainExe: join(dir, "bin", "tessarine-veltrano-plain") };
  // A file's suites each start a rig: the page and host built for this cloud once in a run are kept.
  const key = `${dir}\n${cloudHost}`;
  if (hostsBuilt.has(key)) return built;
  const page = join(dir, "page");
  mkdirSync(dir, { recursive: true });
  buildKiosk(page, cloudHost);
  const run = (command: string, args: string[]) => {
    try {
      execFileSync(command, args, { stdio: ["ignore", "pipe", "pipe"], maxBuffer: 64 << 20 });
    } catch (error) {
      const e = error as { stdout?: Buffer; stderr?: Buffer };
      throw new Error(`${command} ${args.join(" ")} failed:\n${String(e.stdout ?? "").slice(-3000)}${String(e.stderr ?? "").slice(-2000)}`);
    }
  };
  if (!existsSync(join(dir, "build.ninja"))) {
    run("cmake", ["-S", repo, "-B", dir, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DVELTRANO_COMPONENTS=shell;host",
      "-DVELTRANO_AUTOMATION=ON", `-DVELTRANO_FRONTEND_DIST=${page}`]);
  }
  run("ninja", ["-C", dir, "-j4", "tessarine-veltrano", "tessarine-veltrano-plain"]);
  hostsBuilt.add(key);
  return built;
}

// ---- per-user folders ----

export type Profile = { home: string; data: string; config: string; cache: string; state: string; appData: string };

/** Per-user folders of one kiosk installation; reuse one to find the kiosk as a restart leaves it. */
export function makeProfile(root: string): Profile {
  const profile = {
    home: join(root, "home"), data: join(root, "data"), config: join(root, "config"), cache: join(root, "cache"),
    state: join(root, "state"), appData: join(root, "data", appIdentifier),
  };
  mkdirSync(profile.home, { recursive: true });
  return profile;
}

export function profileEnv(profile: Profile): Record<string, string> {
  return {
    HOME: profile.home, XDG_DATA_HOME: profile.data, XDG_CONFIG_HOME: profile.config, XDG_CACHE_HOME: profile.cache,
    XDG_STATE_HOME: profile.state,
  };
}

// ---- one WebDriver session ----

export type Kiosk = {
  driver: WebDriver;
  /** Process id of the host the driver started. */
  hostPid: number | undefined;
  /** What the driver and the host wrote (with VELTRANO_CONSOLE_STDERR=1, the pages' console). */
  log: () => string;
  /** Ends the session (the host closes its windows and exits) and the driver. */
  quit: () => Promise<void>;
};

export type LaunchOptions = {
  display: Display;
  profile: Profile;
  exe: string;
  /** The host's arguments; `--automation` unless given otherwise. */
  args?: string[];
  env?: Record<string, string>;
  /** How long New Session may take before the client gives up (it never fails by itself). */
  newSessionTimeoutMs?: number;
  /** Name of the log file below the output folder. */
  name?: string;
};

function childrenOf(pid: number): number[] {
  try {
    return execFileSync("pgrep", ["-P", String(pid)], { encoding: "utf8" }).split("\n").filter(Boolean).map(Number);
  } catch {
    return [];
  }
}

/** Starts WebKitWebDriver, which starts the host with `--automation`, and opens one session. */
export async function launchKiosk(options: LaunchOptions): Promise<Kiosk> {
  const port = await freePort();
  mkdirSync(outDir, { recursive: true });
  const logFile = join(outDir, `${options.name ?? "kiosk"}.log`);
  const logStream = createWriteStream(logFile);
  let log = "";
  const env: NodeJS.ProcessEnv = {
    ...process.env, DISPLAY: options.display.display, VELTRANO_CONSOLE_STDERR: "1", ...profileEnv(options.profile),
    ...options.env,
  };
  const driverProcess = spawn("WebKitWebDriver", [`--port=${port}`, "--host=127.0.0.1"], { env, stdio: ["ignore", "pipe", "pipe"] });
  const keep = (chunk: Buffer) => {
    log += chunk.toString();
    logStream.write(chunk);
  };
  driverProcess.stdout!.on("data", keep);
  driverProcess.stderr!.on("data", keep);
  const url = `http://127.0.0.1:${port}`;
  const stopAll = async () => {
    const host = childrenOf(driverProcess.pid!);
    await stopProcess(driverProcess);
    for (const pid of host) if (alive(pid)) process.kill(pid, "SIGKILL");
    logStream.end();
  };
  try {
    await waitFor("WebKitWebDriver", async () => (await fetch(`${url}/status`)).ok, 20_000, 50);
  } catch (error) {
    await stopAll();
    throw new Error(`${String(error)}; driver said: ${log.slice(-1000)}`);
  }

  const timeoutMs = options.newSessionTimeoutMs ?? 60_000;
  const session = new Builder()
    .disableEnvironmentOverrides()
    .usingServer(url)
    .withCapabilities({
      browserName,
      "webkitgtk:browserOptions": { binary: options.exe, args: options.args ?? ["--automation"] },
    })
    .build();
  let timer: NodeJS.Timeout | undefined;
  let driver: WebDriver;
  try {
    driver = await Promise.race([
      Promise.resolve(session),
      new Promise<never>((_, fail) => {
        timer = setTimeout(() => fail(new Error(`New Session gave no answer within ${timeoutMs} ms`)), timeoutMs);
      }),
    ]);
  } catch (error) {
    session.catch(() => undefined);
    await stopAll();
    throw new Error(`${String(error)}; driver and host said (${logFile}):\n${log.slice(-3000)}`);
  } finally {
    clearTimeout(timer);
  }
  const hostPid = childrenOf(driverProcess.pid!)[0];
  return {
    driver,
    hostPid,
    log: () => log,
    quit: async () => {
      await Promise.race([driver.quit().catch(() => undefined), sleep(20_000)]);
      await waitFor("the host to exit", () => !alive(hostPid), 15_000).catch(() => undefined);
      await stopAll();
    },
  };
}

// ---- everything together ----

export type Rig = {
  work: string;
  seed: string;
  /** localcloud as it runs now (replaced by startCloud). */
  cloud: Cloud;
  /** localcloud's data folder; `reseed()` imports the seed folder into it again. */
  cloudData: string;
  reseed: () => void;
  /** Starts localcloud again (on the page's port unless another is given). */
  startCloud: (port?: number) => Promise<Cloud>;
  stopCloud: () => Promise<void>;
  display: Display;
  host: HostBuild;
  /** Replaces the X server by one of another size (1920 × 1080, 1080 × 1920 ...); later launches use it. */
  setScreen: (width: number, height: number) => Promise<Display>;
  /** A fresh set of per-user folders below the rig's work folder. */
  profile: (name: string) => Profile;
  /** A WebDriver session on the host (a fresh profile unless one is given). */
  launch: (options?: Partial<LaunchOptions>) => Promise<Kiosk>;
  stop: () => Promise<void>;
};

/** Points the demo seed's tool pages at this run's cloud instead of the demo's fixed port. */
function seedFor(seedDir: string, cloudHost: string) {
  const tools = join(seedDir, "documents", "tools");
  for (const file of readdirSync(tools)) {
    const path = join(tools, file);
    writeFileSync(path, readFileSync(path, "utf8").replaceAll("http://127.0.0.1:8787/", `http://${cloudHost}/`));
  }
}

/**
 * Xvfb (`screen`, default 1366 × 1024), localcloud seeded from demo/ on a loopback port, and the
 * host built with the kiosk page for that port. The port of the last run is tried first, so a
 * second run only relinks the host.
 */
export async function startRig(options: { screen?: { width: number; height: number }; seed?: (seedDir: string) => void } = {}): Promise<Rig> {
  if (!existsSync(localcloudBin)) throw new Error(`localcloud not found at ${localcloudBin} (set LOCALCLOUD_BIN)`);
  mkdirSync(buildDir, { recursive: true });
  const work = mkdtempSync(join(tmpdir(), "veltrano-webdriver-"));
  const pristine = join(work, "seed-pristine");
  generateDemoSeed(pristine);
  const portFile = join(buildDir, "cloud-port");
  const seed = join(work, "seed");
  let cloud: Cloud | undefined;
  for (let attempt = 0; !cloud && attempt < 5; attempt++) {
    const port = attempt === 0 && existsSync(portFile) ? Number(readFileSync(portFile, "utf8")) : await freePort();
    rmSync(seed, { recursive: true, force: true });
    rmSync(join(work, "cloud"), { recursive: true, force: true });
    execFileSync("cp", ["-r", pristine, seed]);
    seedFor(seed, `127.0.0.1:${port}`);
    options.seed?.(seed);
    seedCloud(seed, join(work, "cloud"));
    cloud = await startCloud(join(work, "cloud"), [], port).catch(() => undefined);
  }
  if (!cloud) throw new Error("localcloud did not start on any port tried");
  writeFileSync(portFile, cloud.host.split(":")[1]);
  let display: Display | undefined;
  try {
    const host = buildHost(cloud.host);
    display = await startDisplay(options.screen?.width, options.screen?.height);
    let profiles = 0;
    let launches = 0;
    const cloudData = join(work, "cloud");
    const pagePort = Number(cloud.host.split(":")[1]);
    const rig: Rig = {
      work, seed, cloud, display, host, cloudData,
      reseed: () => seedCloud(seed, cloudData),
      startCloud: async (port = pagePort) => {
        rig.cloud = await waitFor(`localcloud on port ${port}`, () => startCloud(cloudData, [], port).catch(() => undefined), 120_000, 1000);
        return rig.cloud;
      },
      stopCloud: () => rig.cloud.stop(),
      setScreen: async (width, height) => {
        await rig.display.stop();
        rig.display = await startDisplay(width, height);
        return rig.display;
      },
      profile: (name) => makeProfile(join(work, "profiles", `${++profiles}-${name}`)),
      launch: (launch = {}) => launchKiosk({
        display: rig.display, exe: host.exe, profile: launch.profile ?? rig.profile("kiosk"), name: `kiosk-${++launches}`, ...launch,
      }),
      stop: async () => {
        await rig.display.stop();
        await rig.cloud.stop();
        if (!process.env.WEBDRIVER_E2E_KEEP) rmSync(work, { recursive: true, force: true });
      },
    };
    return rig;
  } catch (error) {
    await display?.stop();
    await cloud.stop();
    throw error;
  }
}

// ---- what a process tree listens on ----

/** `pid` and every process below it. */
export function processTree(pid: number): number[] {
  const parents = new Map<number, number[]>();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      // The parent's pid is the second field after the command's closing parenthesis.
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      parents.set(ppid, [...(parents.get(ppid) ?? []), Number(entry)]);
    } catch {
      // gone meanwhile
    }
  }
  const tree: number[] = [];
  const walk = (p: number) => {
    tree.push(p);
    for (const child of parents.get(p) ?? []) walk(child);
  };
  walk(pid);
  return tree;
}

export type Listener = { address: string; port: number; pid: number };

/** The TCP sockets in the listening state that the processes `pids` hold. */
export function listeningSockets(pids: number[]): Listener[] {
  const byInode = new Map<string, { address: string; port: number }>();
  for (const [file, v6] of [["/proc/net/tcp", false], ["/proc/net/tcp6", true]] as const) {
    let text = "";
    try {
      text = readFileSync(file, "utf8");
    } catch {
      continue;
    }
    for (const line of text.split("\n").slice(1)) {
      const fields = line.trim().split(/\s+/);
      if (fields.length < 10 || fields[3] !== "0A") continue;   // 0A: listening
      const [hex, port] = fields[1].split(":");
      byInode.set(fields[9], { address: v6 ? decodeIPv6(hex) : decodeIPv4(hex), port: parseInt(port, 16) });
    }
  }
  const found: Listener[] = [];
  for (const pid of pids) {
    let fds: string[] = [];
    try {
      fds = readdirSync(`/proc/${pid}/fd`);
    } catch {
      continue;
    }
    for (const fd of fds) {
      let target = "";
      try {
        target = readlinkSync(`/proc/${pid}/fd/${fd}`);
      } catch {
        continue;
      }
      const inode = /^socket:\[(\d+)\]$/.exec(target)?.[1];
      const socket = inode ? byInode.get(inode) : undefined;
      if (socket) found.push({ ...socket, pid });
    }
  }
  return found;
}

const decodeIPv4 = (hex: string) => [3, 2, 1, 0].map((i) => parseInt(hex.slice(i * 2, i * 2 + 2), 16)).join(".");
function decodeIPv6(hex: string): string {
  // Four 32-bit words, each in the machine's (little-endian) byte order.
  const bytes: number[] = [];
  for (let w = 0; w < 4; w++) for (let b = 3; b >= 0; b--) bytes.push(parseInt(hex.slice(w * 8 + b * 2, w * 8 + b * 2 + 2), 16));
  const groups = [];
  for (let i = 0; i < 16; i += 2) groups.push(((bytes[i] << 8) | bytes[i + 1]).toString(16));
  return groups.join(":");
}
