// The kiosk in the real host, driven over WebDriver: the operator's first screens by what they
// show, the page under test being the kiosk's own, and pictures of the web view and of the screen.
import { execFileSync, spawn } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { By } from "selenium-webdriver";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import {
  centreOnScreen, freePort, listeningSockets, operator, processTree, profileEnv, screenshot, startRig, waitFor, xScreenshot,
  xTap, xWindowScreenshot, xWindowsOf, type Kiosk, type Rig,
} from "./harness";
import {
  byButton, handlesWhere, isEnabled, pickFacility, pickWorkspace, pickerField, pressDone, signIn, textOf, typeInto, visible,
  waitForText,
} from "./steps";

/** Width and height of a PNG file, from its header. */
function pngSize(file: string): { width: number; height: number } {
  const bytes = readFileSync(file);
  expect(bytes.subarray(1, 4).toString()).toBe("PNG");
  return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
}

let rig: Rig;
let kiosk: Kiosk;

beforeAll(async () => {
  rig = await startRig();
  kiosk = await rig.launch({ name: "operator" });
});

afterAll(async () => {
  await kiosk?.quit();
  await rig?.stop();
});

// One kiosk, step after step (the file runs in order).
describe("the operator's first screens over WebDriver", () => {
  test("the session drives the kiosk's own page: its origin, its bridge, its window", async () => {
    const { driver } = kiosk;
    expect(await driver.getCurrentUrl()).toMatch(/^app:\/\/localhost\//);
    const seen = (await driver.executeScript(
      "return { origin: location.origin, bridge: typeof window.__VELTRANO__, webdriver: navigator.webdriver }",
    )) as Record<string, unknown>;
    expect(seen).toEqual({ origin: "app://localhost", bridge: "object", webdriver: true });
    // The host's own calls answer on the page under test.
    const version = await driver.executeAsyncScript(
      "const done = arguments[arguments.length - 1]; window.__VELTRANO__.invoke('app.version', {}).then(done, (e) => done('failed: ' + e));",
    );
    expect(version).toBe("1.4.1");
    expect(await driver.getAllWindowHandles()).toHaveLength(1);
  });

  test("signs in by typing and finds the workspace by its name", async () => {
    const { driver } = kiosk;
    await waitForText(driver, "Log in to your tessarine account.", 180_000);
    await screenshot(driver, "operator-1-sign-in");
    await signIn(driver, operator);
    await waitForText(driver, "Manage Visitor");
    // The operator's one live workspace stands there by itself.
    await pickWorkspace(driver, "Harbor Science Center");
  });

  // Touch and pointer handling of the real window: taps as X input events, aimed where
  // WebDriver finds the elements (no fixed coordinates).
  test("real X taps open the Facility list and choose Main Lobby", async () => {
    const { driver } = kiosk;
    const trigger = await visible(driver, pickerField("Facility"), "the Facility picker");
    await waitFor("the Facility picker to be enabled", () => isEnabled(trigger), 120_000);
    await xTap(rig.display.display, await centreOnScreen(driver, trigger));
    const item = await visible(driver, By.xpath("//*[@role='menuitem'][normalize-space(.)='Main Lobby']"), "Main Lobby in the list", 30_000);
    // The list opens with an animation: aim once it stands still.
    let last = "";
    await waitFor("the list to stand still", async () => {
      const now = JSON.stringify(await item.getRect());
      const still = now === last;
      last = now;
      return still;
    }, 10_000, 300);
    await screenshot(driver, "operator-2-facility-list");
    await xTap(rig.display.display, await centreOnScreen(driver, item));
    await waitFor("Main Lobby as the facility", async () => (await textOf(trigger)) === "Main Lobby", 30_000);
  });

  test("presses Done once loading has finished", async () => {
    const { driver } = kiosk;
    await pickFacility(driver, "Main Lobby");   // chosen already: nothing to do
    await screenshot(driver, "operator-3-settings");
    xScreenshot(rig.display.display, "operator-3-settings-screen");
    await pressDone(driver);
    expect(await driver.findElements(byButton("Done"))).toHaveLength(0);
  });

  test("takes a WebDriver picture of the web view and an X picture of the whole screen", async () => {
    const { driver } = kiosk;
    const view = await screenshot(driver, "operator-4-after-done");
    const screen = xScreenshot(rig.display.display, "operator-4-after-done-screen");
    // The main window fills the screen, so both pictures are the screen's size.
    const inner = (await driver.executeScript("return [innerWidth, innerHeight]")) as number[];
    expect(pngSize(view)).toEqual({ width: inner[0], height: inner[1] });
    expect(pngSize(screen)).toEqual({ width: rig.display.width, height: rig.display.height });
  });
});

// The demo's tool in a window of its own, made the way the kiosk makes tool windows (a hidden
// window, a header strip and the tool's page) through the page's own bridge.
describe("a tool window's views are window handles", () => {
  const label = "demo-tool";
  const width = 1000;
  const height = 700;

  test("the demo tool's content view is a handle: typed into, tapped and read like the main page", async () => {
    const { driver } = kiosk;
    const main = await driver.getWindowHandle();
    const tool = JSON.parse(readFileSync(join(rig.seed, "documents", "tools", "tool-quiz.json"), "utf8")) as { url: string; title: string };
    expect(tool.url).toBe(`${rig.cloud.url}/static/tool/index.html`);
    const made = await driver.executeAsyncScript(`
      const [label, tool, width, height, done] = arguments;
      const invoke = window.__VELTRANO__.invoke;
      const x = (screen.width - width) / 2, y = (screen.height - height) / 2;
      (async () => {
        await invoke("window.create", { label, options: { alwaysOnTop: true, closable: false, decorations: false,
          resizable: false, skipTaskbar: true, visible: false, x, y, width, height } });
        // The window is made on the shell's next turn; the views wait for it.
        for (let i = 0; i < 100 && !(await invoke("window.get_all_windows", {})).includes(label); i++)
          await new Promise((ok) => setTimeout(ok, 50));
        await invoke("webview.create_webview", { window: label, label: "toolTitle-" + label, options: {
          url: "/tool-header/?title=" + encodeURIComponent(tool.title), x: 0, y: height - 80, width, height: 80 } });
        await invoke("webview.create_webview", { window: label, label: "toolContent-" + label, options: {
          url: tool.url, x: 0, y: 0, width, height: height - 80, acceptFirstMouse: true } });
        await invoke("window.show", { label });
        return "made";
      })().then(done, (error) => done("failed: " + error));`, label, tool, width, height);
    expect(made).toBe("made");

    // Main, the header strip and the tool's page: three handles.
    await waitFor("three window handles", async () => (await driver.getAllWindowHandles()).length === 3, 60_000);
    const content = await waitFor("the tool page's handle", async () => {
      const found = await handlesWhere(driver, (url) => url === tool.url);
      return found.length === 1 && found[0];
    }, 60_000);
    const header = await handlesWhere(driver, (url) => url.startsWith("app://localhost/tool-header/"));
    expect(header).toHaveLength(1);

    await driver.switchTo().window(content.handle);
    expect(await driver.executeScript("return [location.href, typeof window.__VELTRANO__, document.title]"))
      .toEqual([tool.url, "undefined", "Harbor Quiz"]);
    await typeInto(await visible(driver, By.css("#name"), "the quiz's name field"), "Ada O'Neil");
    await driver.findElement(By.css("#level option[value=advanced]")).click();
    await (await visible(driver, By.css("#start"), "the quiz's Start button")).click();
    const result = await waitFor("the quiz's answer", async () => textOf(await driver.findElement(By.css("#result"))), 30_000);
    expect(result).toMatch(/^Good luck, Ada O'Neil! Level: advanced\./);
    const picture = await screenshot(driver, "tool-1-content-view");
    expect(pngSize(picture)).toEqual({ width, height: height - 80 });

    await driver.switchTo().window(header[0].handle);
    expect(await textOf(await waitForText(driver, tool.title))).toBe(tool.title);
    expect(await driver.executeScript("return typeof window.__VELTRANO__")).toBe("object");
    xScreenshot(rig.display.display, "tool-2-shown-screen");
    // The whole tool window as X shows it: the tool's page above the header strip.
    const toolWindow = xWindowsOf(rig.display.display, kiosk.hostPid!).find((w) => w.width === width && w.height === height);
    expect(toolWindow).toBeDefined();
    expect(pngSize(xWindowScreenshot(rig.display.display, toolWindow!.id, "tool-3-window"))).toEqual({ width, height });

    // Back on the main page; the tool's window stays until it is hidden.
    await driver.switchTo().window(main);
    expect(await driver.getCurrentUrl()).toMatch(/^app:\/\/localhost\//);
    expect(await driver.executeAsyncScript(
      "const [label, done] = arguments; window.__VELTRANO__.invoke('window.hide', { label }).then(() => done('hidden'), (e) => done('failed: ' + e));",
      label)).toBe("hidden");
  });
});

describe("what the kiosk does not open for a session", () => {
  test("a New Window request is refused, and the session goes on in the kiosk's windows", async () => {
    const { driver } = kiosk;
    const before = await driver.getAllWindowHandles();
    await expect(driver.switchTo().newWindow("window")).rejects.toThrow();
    expect(await driver.getAllWindowHandles()).toEqual(before);
    expect(await driver.executeScript("return location.origin")).toBe("app://localhost");
  });
});

// Nobody but a test session of a test build gets an inspector server: the process tree of a
// host started with both inspector variables set listens on loopback with its local-file
// listener only.
describe("no inspector port without the build option and the argument", () => {
  async function listenersOf(exe: string, args: string[]) {
    const inspector = await freePort();
    const inspectorHttp = await freePort();
    const profile = rig.profile("inspector");
    const host = spawn(exe, args, {
      env: {
        ...process.env, DISPLAY: rig.display.display, VELTRANO_CONSOLE_STDERR: "1", ...profileEnv(profile),
        WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${inspector}`, WEBKIT_INSPECTOR_HTTP_SERVER: `127.0.0.1:${inspectorHttp}`,
      },
      stdio: ["ignore", "ignore", "pipe"],
    });
    let log = "";
    host.stderr!.on("data", (chunk: Buffer) => (log += chunk.toString()));
    const exited = new Promise<void>((ok) => host.once("exit", () => ok()));
    try {
      // The page has started (its first console line) and its web content process runs.
      await waitFor("the kiosk page", () => log.includes("app data directory: "), 120_000);
      await new Promise((ok) => setTimeout(ok, 2000));
      const sockets = listeningSockets(processTree(host.pid!));
      // What each answers to a request without the local-file listener's secret.
      const answers = await Promise.all(sockets.map(async (socket) =>
        (await fetch(`http://127.0.0.1:${socket.port}/`, { signal: AbortSignal.timeout(5000) }).catch(() => null))?.status ?? 0));
      return { sockets, answers, inspector, inspectorHttp, log };
    } finally {
      host.kill("SIGTERM");
      await exited;
    }
  }

  test.each([
    ["a release build started with --automation", "plain", ["--automation"]],
    ["a release build started without arguments", "plain", []],
    ["a test build started without --automation", "test", []],
  ] as const)("%s listens on the local-file port only", async (_name, build, args) => {
    const exe = build === "plain" ? rig.host.plainExe : rig.host.exe;
    const { sockets, answers, inspector, inspectorHttp, log } = await listenersOf(exe, [...args]);
    expect(sockets.map((s) => s.port)).not.toContain(inspector);
    expect(sockets.map((s) => s.port)).not.toContain(inspectorHttp);
    expect(sockets).toHaveLength(1);
    expect(sockets[0].address).toBe("127.0.0.1");
    // The local-file listener: it refuses a request without its secret.
    expect(answers).toEqual([403]);
    if (build === "plain" && args.length) expect(log).toContain("--automation: this build has no automation support");
  });

  test("a test build started with --automation keeps the inspector its driver asked for (the check sees it)", async () => {
    const { sockets, answers, inspectorHttp } = await listenersOf(rig.host.exe, ["--automation"]);
    // The inspector's HTTP server on the port asked for, its socket server beside the local-file listener.
    expect(sockets.map((s) => s.port)).toContain(inspectorHttp);
    expect(sockets.length).toBeGreaterThanOrEqual(3);
    expect(answers.filter((status) => status === 403)).toHaveLength(1);
  });

  test("a release build holds no automation code and cannot be driven: New Session times out on the client", async () => {
    const imports = (exe: string) => execFileSync("nm", ["-D", "--undefined-only", exe], { encoding: "utf8" });
    expect(imports(rig.host.exe)).toContain("webkit_web_context_set_automation_allowed");
    expect(imports(rig.host.plainExe)).not.toMatch(/automation/);
    await expect(rig.launch({ exe: rig.host.plainExe, newSessionTimeoutMs: 15_000, name: "plain-session" }))
      .rejects.toThrow(/New Session gave no answer within 15000 ms/);
  });
});

describe("another screen", () => {
  test("on a portrait screen (1080 × 1920) the kiosk's window fills it", async () => {
    await kiosk.quit();
    await rig.setScreen(1080, 1920);
    kiosk = await rig.launch({ name: "portrait" });
    const { driver } = kiosk;
    await waitForText(driver, "Log in to your tessarine account.", 180_000);
    expect(await driver.executeScript("return [innerWidth, innerHeight]")).toEqual([1080, 1920]);
    expect(pngSize(await screenshot(driver, "portrait-sign-in"))).toEqual({ width: 1080, height: 1920 });
    expect(pngSize(xScreenshot(rig.display.display, "portrait-sign-in-screen"))).toEqual({ width: 1080, height: 1920 });
  });
});
