import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ITool } from "@/types/common";
import type { FakeShell, FakeShellOptions } from "@/utils/shell/fake";

type Tools = typeof import("./toolUtils");

let shell: FakeShell;
let tools: Tools;

/** A fresh page: new tool state and a new fake shell. */
async function page(options: FakeShellOptions = {}) {
  vi.resetModules();
  const fake = await import("@/utils/shell/fake");
  shell = fake.installFakeShell(options);
  tools = await import("./toolUtils");
}

function makeTool(overrides: Partial<ITool> = {}): ITool {
  return {
    id: "tool-1", created: 1, createdBy: "u", updated: 2, updatedBy: "u",
    url: "https://tool.example.test/form", title: "Loan calculator", ...overrides,
  };
}

const monitor = (width: number, height: number, scaleFactor: number, x = 0, y = 0) =>
  ({ name: "m", scaleFactor, size: { width, height }, position: { x, y } });

/** Lets the created notices (microtasks) and the chained requests run. */
const settle = async () => {
  for (let i = 0; i < 20; i++) await Promise.resolve();
};

beforeEach(() => page());
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  shell.uninstall();
});

describe("initTool", () => {
  it("asks for a hidden borderless window, then the header strip and the content page", async () => {
    const tool = makeTool({ title: "Fees & #1 100%" });
    const key = await tools.initTool(tool, 1200, 700);
    await settle();

    expect(key).toMatch(/^[0-9a-f]{40}$/);
    expect(key).toBe(tools.makeKey(tool));
    expect(shell.calls.map((c) => c.name)).toEqual([
      "window.current_monitor", "window.create", "webview.create_webview", "webview.create_webview",
    ]);
    expect(shell.callsOf("window.create")).toEqual([{
      label: key,
      options: {
        alwaysOnTop: true, closable: false, decorations: false, resizable: false, skipTaskbar: true,
        visible: false, x: 360, y: 190, height: 700, width: 1200,
      },
    }]);
    expect(shell.callsOf("webview.create_webview")).toEqual([
      {
        window: key, label: `toolTitle-${key}`,
        options: { url: "/tool-header/?title=Fees%20%26%20%231%20100%25", x: 0, y: 620, width: 1200, height: 80 },
      },
      {
        window: key, label: `toolContent-${key}`,
        options: { url: "https://tool.example.test/form", x: 0, y: 0, width: 1200, height: 620, acceptFirstMouse: true },
      },
    ]);
    expect(new URL(`http://x${(shell.callsOf("webview.create_webview")[0].options as { url: string }).url}`)
      .searchParams.get("title")).toBe("Fees & #1 100%");
  });

  it.each([
    // name, monitor, width, height, expected x, y
    ["a 1920 × 1080 monitor at scale 1", monitor(1920, 1080, 1), 1200, 700, 360, 190],
    ["2400 × 1350 physical at 1.25 with a full-screen page at scale 1.08", monitor(2400, 1350, 1.25), 1296, 756, 312, 162],
    ["the same monitor right of a first one (origin converted to logical)", monitor(2400, 1350, 1.25, 2400, 0), 1296, 756, 1920 + 312, 162],
    ["a monitor at a negative origin at scale 2", monitor(3840, 2160, 2, -3840, -200), 1000, 600, -1920 + 460, -100 + 240],
  ])("centres the window on %s", async (_name, m, width, height, x, y) => {
    await page({ monitor: m });
    await tools.initTool(makeTool(), width, height);
    await settle();
    const options = shell.callsOf("window.create")[0].options as Record<string, number>;
    expect({ x: options.x, y: options.y, width: options.width, height: options.height }).toEqual({ x, y, width, height });
  });

  it("gives the 2400 × 1350 @ 1.25 window a 1296 × 676 page and a 1296 × 80 strip at y 676", async () => {
    await page({ monitor: monitor(2400, 1350, 1.25) });
    await tools.initTool(makeTool(), 1200 * 1.08, 700 * 1.08);
    await settle();
    const [header, content] = shell.callsOf("webview.create_webview").map((c) => c.options as Record<string, number>);
    expect([content.width, content.height, content.y]).toEqual([1296, 676, 0]);
    expect([header.width, header.height, header.y]).toEqual([1296, 80, 676]);
  });

  it("shares one window between two uses of the same document; a changed document gets a new one", async () => {
    const tool = makeTool();
    const first = await tools.initTool(tool, 1200, 700);
    const again = await tools.initTool({ ...tool }, 1000, 500);
    const changed = await tools.initTool({ ...tool, updated: 3 }, 1200, 700);
    await settle();
    expect(again).toBe(first);
    expect(changed).not.toBe(first);
    expect(shell.callsOf("window.create").map((c) => c.label)).toEqual([first, changed]);
  });

  it("gives the same key whatever the order of the document's fields", () => {
    const tool = makeTool({ initSteps: [{ selector: "#a", property: { x: "1", y: "2" } }] });
    const reordered = Object.fromEntries(Object.entries(tool).reverse()) as unknown as ITool;
    expect(tools.makeKey(reordered)).toBe(tools.makeKey(tool));
  });

  it("rejects with \"No monitor found\" without registering the tool", async () => {
    await page({ monitor: null });
    await expect(tools.initTool(makeTool(), 1200, 700)).rejects.toThrow("No monitor found");
    shell.monitor = monitor(1920, 1080, 1);
    await tools.initTool(makeTool(), 1200, 700);
    await settle();
    expect(shell.callsOf("window.create")).toHaveLength(1);
  });

  it.each([
    ["a file address", "file:///etc/passwd"],
    ["a script address", "javascript:alert(1)"],
    ["a relative address", "/tool-header/"],
    ["no address", undefined],
  ])("does not open a tool with %s, and logs why", async (_name, url) => {
    const log = vi.spyOn(console, "error").mockImplementation(() => undefined);
    await expect(tools.initTool(makeTool({ url: url as string }), 1200, 700)).rejects.toThrow("not http or https");
    await settle();
    expect(shell.callsOf("window.create")).toEqual([]);
    expect(log).toHaveBeenCalledWith(expect.stringContaining("not http or https"));
  });

  it("keeps a key whose window could not be made; showing it then fails", async () => {
    await page({ handlers: { "window.create": () => { throw "window could not be created"; } } });
    const log = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const key = await tools.initTool(makeTool(), 1200, 700);
    await settle();
    expect(log).toHaveBeenCalled();
    expect(await tools.initTool(makeTool(), 1200, 700)).toBe(key);
    await expect(tools.showTool(key)).rejects.toThrow("Error showing. Tool not found");
    expect(shell.callsOf("webview.create_webview")).toEqual([]);
  });
});

describe("start-up steps", () => {
  const injected = () => shell.callsOf("inject_js").map((c) => c.string as string);

  it("runs nothing for a tool without steps", async () => {
    vi.useFakeTimers();
    await tools.initTool(makeTool({ initSteps: [] }), 1200, 700);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(injected()).toEqual([]);
  });

  it("waits 5000 ms after the page exists, then sends each script after its step's wait", async () => {
    vi.useFakeTimers();
    const steps = [
      { selector: "#name", action: "fill", value: "Ada" },
      { selector: "#go", wait: 2000 },
    ];
    await tools.initTool(makeTool({ initSteps: steps }), 1200, 700);
    await vi.advanceTimersByTimeAsync(4999);
    expect(injected()).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(injected()).toEqual([tools.makeOpeningScript(), tools.makeStepScript(steps[0])]);
    await vi.advanceTimersByTimeAsync(1999);
    expect(injected()).toHaveLength(2);
    await vi.advanceTimersByTimeAsync(1);
    expect(injected()).toEqual([tools.makeOpeningScript(), tools.makeStepScript(steps[0]), tools.makeStepScript(steps[1])]);
    const labels = shell.callsOf("inject_js").map((c) => c.label);
    expect(new Set(labels)).toEqual(new Set([`toolContent-${tools.makeKey(makeTool({ initSteps: steps }))}`]));
  });

  it("waits for each answer before the next script, and starts a step's wait at that answer", async () => {
    vi.useFakeTimers();
    const answers: (() => void)[] = [];
    await page({ handlers: { inject_js: () => new Promise((ok) => answers.push(() => ok(null))) } });
    await tools.initTool(makeTool({ initSteps: [{ selector: "#a", wait: 1000 }] }), 1200, 700);
    await vi.advanceTimersByTimeAsync(5000);
    expect(injected()).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(injected()).toHaveLength(1);
    answers[0]();
    await vi.advanceTimersByTimeAsync(999);
    expect(injected()).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(injected()).toHaveLength(2);
  });

  it("starts the 5000 ms only when the shell reports the content page created", async () => {
    vi.useFakeTimers();
    await page({ notifyCreation: false });
    const key = await tools.initTool(makeTool({ initSteps: [{ selector: "#a" }] }), 1200, 700);
    await vi.advanceTimersByTimeAsync(1);
    shell.emit("WINDOW_CREATED", { label: key });
    await vi.advanceTimersByTimeAsync(3000);
    shell.emit("WEBVIEW_CREATED", { label: `toolContent-${key}` });
    await vi.advanceTimersByTimeAsync(4999);
    expect(injected()).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(injected()).toHaveLength(2);
  });
});

describe("showing and hiding", () => {
  it("shows one tool at a time and keeps the shown mark until it is hidden", async () => {
    const a = await tools.initTool(makeTool({ id: "a" }), 1200, 700);
    const b = await tools.initTool(makeTool({ id: "b" }), 1200, 700);
    await settle();
    expect(tools.isToolActive()).toBe(false);

    await tools.showTool(a);
    expect(shell.windows.get(a)?.visible).toBe(true);
    expect(tools.isToolActive()).toBe(true);

    await tools.showTool(b);
    expect([shell.windows.get(a)?.visible, shell.windows.get(b)?.visible]).toEqual([false, true]);

    await tools.hideActiveTool();
    expect(shell.windows.get(b)?.visible).toBe(false);
    expect(tools.isToolActive()).toBe(false);
    const order = shell.calls.filter((c) => c.name === "window.show" || c.name === "window.hide")
      .map((c) => `${c.name} ${c.args.label === a ? "a" : "b"}`);
    expect(order).toEqual(["window.show a", "window.hide a", "window.show b", "window.hide b"]);
  });

  it("clears the mark when any tool is hidden by key", async () => {
    const a = await tools.initTool(makeTool({ id: "a" }), 1200, 700);
    const b = await tools.initTool(makeTool({ id: "b" }), 1200, 700);
    await settle();
    await tools.showTool(a);
    await tools.hideTool(b);
    expect(tools.isToolActive()).toBe(false);
  });

  it.each([
    ["showTool", (t: Tools) => t.showTool("0123"), "Error showing. Tool not found"],
    ["hideTool", (t: Tools) => t.hideTool("0123"), "Error hiding. Tool not found"],
  ])("%s rejects for a key with no window", async (_name, run, text) => {
    await expect(run(tools)).rejects.toThrow(text);
  });

  it("does nothing for an empty key, and hideActiveTool does nothing with no tool shown", async () => {
    await tools.showTool("");
    await tools.hideTool("");
    await tools.hideActiveTool();
    expect(shell.calls).toEqual([]);
  });

  it("finds a tool window by its label", async () => {
    const key = await tools.initTool(makeTool(), 1200, 700);
    await settle();
    expect(await tools.getToolWindow(key)).toEqual({ label: key });
    expect(await tools.getToolWindow("nope")).toBeNull();
  });
});
