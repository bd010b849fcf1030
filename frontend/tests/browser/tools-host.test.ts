// Tool windows end to end with the real host under an X server of its own: a main page that uses
// the kiosk's tool operations and inactivity layer, the real header page, and an outside tool page
// on loopback that reports what its fields received. Builds the front end, this test's main page
// and a host with both compiled in (incrementally, under the system's temporary folder, a folder for
// each checkout).
import { execFileSync, spawn, type ChildProcess } from "node:child_process";
import { createServer, type Server } from "node:http";
import { existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createHash } from "node:crypto";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { build } from "vite";
import react from "@vitejs/plugin-react";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { viteBuild } from "./tools-build";

const frontend = resolve(__dirname, "../..");
const repo = resolve(frontend, "..");
// One build folder per checkout: CMake's cache holds the source path, so a folder left by a clone
// that has since been deleted can't be built again.
const base = join(tmpdir(), `veltrano-tools-e2e-${createHash("sha256").update(repo).digest("hex").slice(0, 12)}`);
const dist = join(base, "dist");
const buildDir = join(base, "build");
const work = join(base, "work");
const shots = join(base, "screenshots");

const fillValue = `O'Brien "Bob" \\ </script>\nsecond line`;
const tool = (port: number) => ({
  id: "tool-e2e", created: 1, createdBy: "u", updated: 2, updatedBy: "u",
  url: `http://127.0.0.1:${port}/tool.html`,
  title: "Loan & #1 100%",
  initSteps: [
    { selector: "#notes", action: "fill", value: fillValue },
    { selector: "#missing", action: "click" },
    { selector: "#agree", wait: 1000 },
    { selector: "#amount", action: "fill", value: "ignored", property: { placeholder: "'Amount ' + (6 * 7)" } },
  ],
});

// The main page: the kiosk's tool operations and inactivity layer over a full-window button that
// counts the taps it receives. It reports each stage and waits for the test's go.
const entry = `
import { createElement as h } from "react";
import { createRoot } from "react-dom/client";
import { ChakraProvider } from "@chakra-ui/react";
import { system } from "@/components/theme";
import { TimeoutProvider } from "@/src/components/providers/TimeoutProvider";
import { initTool, isToolActive, showTool } from "@/src/utils/toolUtils";
import { invoke } from "@/utils/shell";

let targetTaps = 0;
const full = { position: "fixed", left: 0, top: 0, width: "100vw", height: "100vh", background: "#1A2E73", color: "white", fontSize: 40 };
createRoot(document.getElementById("root")).render(
  h(ChakraProvider, { value: system },
    h(TimeoutProvider, null, h("button", { id: "target", style: full, onClick: () => { targetTaps++; } }, "kiosk"))));

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
async function until(check, ms = 15000) {
  const end = Date.now() + ms;
  while (Date.now() < end) { if (await check()) return true; await sleep(100); }
  return false;
}

(async () => {
  const config = JSON.parse(await invoke("fs.read_text_file", { path: "e2e-tools.json", base: "appData" }));
  const server = "http://127.0.0.1:" + config.port;
  const report = (stage, data) => fetch(server + "/report", { method: "POST", body: JSON.stringify({ stage, ...data }) });
  const go = (what) => until(async () => (await (await fetch(server + "/state")).json()).go.includes(what), 120000);
  const visible = (key) => invoke("window.is_visible", { label: key });
  try {
    const key = await initTool(config.tool, 900, 500);
    const again = await initTool({ ...config.tool }, 900, 500);
    await until(async () => (await invoke("webview.get_all_webviews")).length >= 3);
    await report("made", {
      key, again, visible: await visible(key), windows: await invoke("window.get_all_windows"),
      webviews: await invoke("webview.get_all_webviews"),
    });
    await go("show");
    await showTool(key);
    await report("shown", { visible: await visible(key), active: isToolActive() });
    await go("header-clicked");
    await until(async () => !(await visible(key)));
    await report("after-header", { visible: await visible(key), active: isToolActive(), targetTaps });
    await go("main-tapped-1");
    await until(async () => !isToolActive());
    await report("after-tap-1", { visible: await visible(key), active: isToolActive(), targetTaps });
    await showTool(key);
    await report("shown-again", { visible: await visible(key), active: isToolActive() });
    await go("main-tapped-2");
    await until(async () => !(await visible(key)) && !isToolActive());
    await report("after-tap-2", { visible: await visible(key), active: isToolActive(), targetTaps });
    await go("main-tapped-3");
    await until(async () => targetTaps > 0);
    await report("after-tap-3", { targetTaps });
    const demoKey = await initTool(config.demoTool, 1000, 700);
    await until(async () => (await invoke("webview.get_all_webviews")).some((w) => w.window === demoKey));
    await go("show-demo");
    await showTool(demoKey);
    await report("demo-shown", { key: demoKey, visible: await visible(demoKey), first: await visible(key) });
  } catch (error) {
    await report("failure", { error: String((error && error.stack) || error) });
  }
})();
`;

// The outside tool page: reports its fields, its clicks and whether it found a bridge.
const toolPage = `<!doctype html><html><head><meta charset="utf-8"><title>Loan tool</title></head>
<body style="margin:0;background:#f3e9d2;font:24px sans-serif;padding:20px">
<p>Outside tool page</p>
<textarea id="notes" rows="3" cols="40"></textarea><br>
<input id="amount"><button id="agree" onclick="window.clicks = (window.clicks || 0) + 1">Agree</button>
<script>
  setInterval(() => fetch("/tool-report", { method: "POST", body: JSON.stringify({
    bridge: typeof window.__VELTRANO__, notes: notes.value, amount: amount.value,
    placeholder: amount.placeholder, clicks: window.clicks || 0 }) }), 200);
</script></body></html>`;

// The demo's tool document and page, served from this test's loopback server.
const demoOrigin = "http://127.0.0.1:8787";
const demoTool = JSON.parse(readFileSync(join(repo, "demo/seed/documents/tools/tool-quiz.json"), "utf8")) as { url: string };
const demoPage = readFileSync(join(repo, "demo/seed/static/tool/index.html"), "utf8").replace("</body>", `<script>
  setInterval(() => fetch("/demo-report", { method: "POST", body: JSON.stringify({
    bridge: typeof window.__VELTRANO__, name: document.getElementById("name").value,
    level: document.getElementById("level").value, result: document.getElementById("result").textContent }) }), 200);
</script></body>`);

type Stage = { stage: string; [k: string]: unknown };
const state = {
  go: [] as string[], stages: [] as Stage[],
  tool: null as null | Record<string, unknown>, demo: null as null | Record<string, string>,
};
let server: Server;
let port = 0;
const processes: ChildProcess[] = [];
let display = "";

function sh(command: string, args: string[], options: { cwd?: string; env?: NodeJS.ProcessEnv } = {}) {
  execFileSync(command, args, { stdio: "inherit", ...options });
}

async function until<T>(check: () => T | undefined | null | false, what: string, ms = 60_000): Promise<T> {
  const end = Date.now() + ms;
  for (;;) {
    const value = check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}; stages: ${JSON.stringify(state.stages)}`);
    await new Promise((ok) => setTimeout(ok, 100));
  }
}
const stage = (name: string) => until(() => state.stages.find((s) => s.stage === name || s.stage === "failure"), name)
  .then((s) => {
    if (s.stage === "failure") throw new Error(String(s.error));
    return s;
  });
const click = (x: number, y: number) => sh("xdotool", ["mousemove", String(x), String(y), "click", "1"], { env: { ...process.env, DISPLAY: display } });

beforeAll(async () => {
  mkdirSync(base, { recursive: true });
  // The front end's pages, then this test's main page in place of the kiosk page.
  viteBuild(frontend, dist);
  const page = join(base, "page");
  rmSync(page, { recursive: true, force: true });
  mkdirSync(page, { recursive: true });
  writeFileSync(join(page, "index.html"), `<!doctype html><html><head><meta charset="utf-8"></head><body style="margin:0"><div id="root"></div><script type="module" src="./entry.ts"></script></body></html>`);
  writeFileSync(join(page, "entry.ts"), entry);
  await build({
    configFile: false, root: page, logLevel: "error", plugins: [react()],
    resolve: {
      alias: [
        { find: "@", replacement: frontend },
        { find: /^(react|react-dom)(\/.*)?$/, replacement: `${frontend}/node_modules/$1$2` },
        { find: /^@chakra-ui\/react$/, replacement: `${frontend}/node_modules/@chakra-ui/react` },
      ],
    },
    build: { outDir: dist, emptyOutDir: false, assetsDir: "e2e-assets" },
  });
  // A host with these pages compiled in.
  if (!existsSync(join(buildDir, "build.ninja"))) {
    sh("cmake", ["-S", repo, "-B", buildDir, "-G", "Ninja", "-DVELTRANO_COMPONENTS=shell;host",
      `-DVELTRANO_FRONTEND_DIST=${dist}`]);
  }
  sh("ninja", ["-C", buildDir, "-j4", "tessarine-veltrano"]);

  server = createServer((req, res) => {
    const url = new URL(req.url ?? "/", "http://127.0.0.1");
    let body = "";
    req.on("data", (chunk) => (body += chunk));
    req.on("end", () => {
      const cors = { "access-control-allow-origin": "*", "cache-control": "no-store" };
      if (url.pathname === "/state") {
        res.writeHead(200, { ...cors, "content-type": "application/json" }).end(JSON.stringify({ go: state.go }));
      } else if (url.pathname === "/report") {
        state.stages.push(JSON.parse(body) as Stage);
        res.writeHead(204, cors).end();
      } else if (url.pathname === "/tool-report") {
        state.tool = JSON.parse(body) as Record<string, unknown>;
        res.writeHead(204, cors).end();
      } else if (url.pathname === "/demo-report") {
        state.demo = JSON.parse(body) as Record<string, string>;
        res.writeHead(204, cors).end();
      } else if (url.pathname === "/static/tool/index.html") {
        res.writeHead(200, { "content-type": "text/html" }).end(demoPage);
      } else if (url.pathname === "/tool.html") {
        res.writeHead(200, { "content-type": "text/html" }).end(toolPage);
      } else {
        res.writeHead(404, cors).end();
      }
    });
  });
  await new Promise<void>((ok) => server.listen(0, "127.0.0.1", ok));
  port = (server.address() as { port: number }).port;

  rmSync(work, { recursive: true, force: true });
  mkdirSync(join(work, "data/com.brindova.desktop-application-veltrano"), { recursive: true });
  writeFileSync(join(work, "data/com.brindova.desktop-application-veltrano/e2e-tools.json"), JSON.stringify({
    port, tool: tool(port), demoTool: { id: "tool-quiz", ...demoTool, url: demoTool.url.replace(demoOrigin, `http://127.0.0.1:${port}`) },
  }));

  const xvfb = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1366x1024x24", "-nolisten", "tcp", "-noreset"], {
    stdio: ["ignore", "ignore", "ignore", "pipe"],
  });
  processes.push(xvfb);
  let shown = "";
  xvfb.stdio[3]!.on("data", (chunk: Buffer) => (shown += chunk.toString()));
  display = `:${(await until(() => shown.includes("\n") && shown.trim(), "the X server", 20_000))}`;

  const host = spawn(join(buildDir, "bin/tessarine-veltrano"), [], {
    env: {
      ...process.env, DISPLAY: display, HOME: join(work, "home"), XDG_DATA_HOME: join(work, "data"),
      XDG_CONFIG_HOME: join(work, "config"), XDG_CACHE_HOME: join(work, "cache"), XDG_STATE_HOME: join(work, "state"),
      VELTRANO_CONSOLE_STDERR: "1",
    },
    stdio: ["ignore", "ignore", "pipe"],
  });
  processes.push(host);
  let log = "";
  host.stderr!.on("data", (chunk: Buffer) => (log += chunk.toString()));
  host.on("exit", (code) => state.stages.push({ stage: "failure", error: `host exited with ${code}: ${log}` }));
}, 1_800_000);

afterAll(async () => {
  for (const p of processes.reverse()) {
    p.removeAllListeners("exit");
    p.kill("SIGTERM");
  }
  if (server?.listening) await new Promise((ok) => server.close(ok));
});

describe("tool windows in the real host", () => {
  // Where the window stands: centred on the 1366 × 1024 screen, 900 × 500 with the strip below.
  const win = { x: (1366 - 900) / 2, y: (1024 - 500) / 2, width: 900, height: 500 };

  it("makes a hidden window, fills it, shows it, and hides it by its header and by a tap", async () => {
    const made = await stage("made");
    const key = made.key as string;
    expect(key).toMatch(/^[0-9a-f]{40}$/);
    expect(made.again).toBe(key);
    expect(made.visible).toBe(false);
    expect(made.windows).toEqual(expect.arrayContaining(["main", key]));
    expect((made.webviews as { label: string; window: string }[]).filter((w) => w.window === key).map((w) => w.label).sort())
      .toEqual([`toolContent-${key}`, `toolTitle-${key}`]);

    // The start-up steps: the fill value arrives unchanged, a missing element is skipped, the
    // click lands twice, the property is set; the outside page finds no bridge.
    const filled = await until(() => state.tool && state.tool.placeholder === "Amount 42" && state.tool, "the start-up steps", 60_000);
    expect(filled).toEqual({ bridge: "undefined", notes: fillValue, amount: "ignored", placeholder: "Amount 42", clicks: 2 });

    state.go.push("show");
    expect(await stage("shown")).toMatchObject({ visible: true, active: true });
    await new Promise((ok) => setTimeout(ok, 1000));
    mkdirSync(shots, { recursive: true });
    sh("import", ["-window", "root", join(shots, "tool-shown.png")], { env: { ...process.env, DISPLAY: display } });

    click(win.x + win.width - 40, win.y + win.height - 40);
    state.go.push("header-clicked");
    // The main page is not told: it still counts the tool as shown.
    expect(await stage("after-header")).toMatchObject({ visible: false, active: true, targetTaps: 0 });

    click(50, 50);
    state.go.push("main-tapped-1");
    expect(await stage("after-tap-1")).toMatchObject({ visible: false, active: false, targetTaps: 0 });

    expect(await stage("shown-again")).toMatchObject({ visible: true, active: true });
    click(50, 50);
    state.go.push("main-tapped-2");
    expect(await stage("after-tap-2")).toMatchObject({ visible: false, active: false, targetTaps: 0 });

    click(50, 50);
    state.go.push("main-tapped-3");
    expect(await stage("after-tap-3")).toMatchObject({ targetTaps: 1 });
    expect(readFileSync(join(shots, "tool-shown.png")).length).toBeGreaterThan(1000);

    // The demo's tool: its start-up steps fill the name, choose the level and start the quiz.
    state.go.push("show-demo");
    expect(await stage("demo-shown")).toMatchObject({ visible: true, first: false });
    const demo = (await until(() => state.demo?.result && state.demo, "the demo tool's steps", 60_000)) as Record<string, string>;
    expect(demo).toMatchObject({ bridge: "undefined", name: "Guest", level: "advanced" });
    expect(demo.result).toMatch(/^Good luck, Guest! Level: advanced/);
    sh("import", ["-window", "root", join(shots, "demo-tool-shown.png")], { env: { ...process.env, DISPLAY: display } });
  }, 300_000);
});
