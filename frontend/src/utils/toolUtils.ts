// Tool windows: outside web pages shown in borderless, always-on-top windows of their own above
// the kiosk, one per tool document, made hidden when a layout that opens it is drawn and then
// shown and hidden (never closed) for the life of the page.
import hash from "object-hash";
import type { ITool, ToolInitStep } from "@/types/common";
import {
  createWebview, createWindow, currentMonitor, getAllWindows, hideWindow, injectJs, showWindow,
} from "../../utils/shell";

/** Height in pixels of the header strip along the bottom of a tool window. */
export const labelHeight = 80;

/** Milliseconds between the creation of a tool's page and its first start-up script. */
export const toolInitDelay = 5000;

/** Keys of the tool windows this page has asked for. */
const registeredTools = new Set<string>();
/** Key of the tool window this page has shown, "" for none. */
let activeToolKey = "";

/** The window key of a tool document: any change to the document gives a new key. */
export function makeKey(tool: ITool): string {
  return hash(tool, { algorithm: "sha1", encoding: "hex", unorderedObjects: true });
}

export const headerLabel = (key: string) => `toolTitle-${key}`;
export const contentLabel = (key: string) => `toolContent-${key}`;

/** True for an http or https address: the only pages a tool may open. */
export function isWebAddress(url: unknown): boolean {
  if (typeof url !== "string") return false;
  try {
    const { protocol } = new URL(url);
    return protocol === "http:" || protocol === "https:";
  } catch {
    return false;
  }
}

const pause = (ms: number) => new Promise<void>((done) => setTimeout(done, ms));

/**
 * Asks for the hidden window of `tool`, `width` × `height` logical pixels centred on the current
 * monitor, and resolves with its key without waiting for it. A tool already asked for resolves
 * with its key at once.
 */
export async function initTool(tool: ITool, width: number, height: number): Promise<string> {
  const monitor = await currentMonitor();
  if (!monitor) throw new Error("No monitor found");
  const key = makeKey(tool);
  if (registeredTools.has(key)) return key;
  if (!isWebAddress(tool.url)) {
    const message = `Tool not opened: its address is not http or https: '${tool.url ?? ""}'`;
    console.error(message);
    throw new Error(message);
  }
  registeredTools.add(key);

  const scale = monitor.scaleFactor > 0 ? monitor.scaleFactor : 1;
  const monitorWidth = (monitor.size?.width ?? 0) / scale;
  const monitorHeight = (monitor.size?.height ?? 0) / scale;
  const x = (monitor.position?.x ?? 0) / scale + (monitorWidth - width) / 2;
  const y = (monitor.position?.y ?? 0) / scale + (monitorHeight - height) / 2;

  createWindow(key, {
    alwaysOnTop: true,
    closable: false,
    decorations: false,
    resizable: false,
    skipTaskbar: true,
    visible: false,
    x,
    y,
    height,
    width,
  })
    .then(() => fillToolWindow(tool, key, width, height))
    .catch((error: unknown) => console.error(`Tool window ${key} could not be made`, error));
  return key;
}

async function fillToolWindow(tool: ITool, key: string, width: number, height: number): Promise<void> {
  const header = createWebview(key, headerLabel(key), {
    url: `/tool-header/?title=${encodeURIComponent(tool.title ?? "")}`,
    x: 0,
    y: height - labelHeight,
    width,
    height: labelHeight,
  });
  const content = createWebview(key, contentLabel(key), {
    url: tool.url,
    x: 0,
    y: 0,
    width,
    height: height - labelHeight,
    acceptFirstMouse: true,
  });
  header.catch((error: unknown) => console.error(`Tool header ${key} could not be made`, error));
  await content;
  const steps = tool.initSteps ?? [];
  if (steps.length === 0) return;
  await pause(toolInitDelay);
  await insertJS(contentLabel(key), steps);
}

/** Where each start-up script reports to, when the tool page has such a bridge. */
const report = (text: "good" | "") =>
  `if (window.ReactNativeWebView) window.ReactNativeWebView.postMessage(${JSON.stringify(text)});`;

/** The page-wide variable that holds the element of the current step. */
const elementVariable = "veltranoToolElement";

/** The opening script: declares the element variable. */
export function makeOpeningScript(): string {
  return `var ${elementVariable} = null;\n${report("good")}`;
}

/**
 * The script of one start-up step. The selector, the fill value and the property names are
 * written as JSON string literals, so they stay data whatever they hold; the property
 * expressions are script text of the tool's author and are inserted as they are.
 */
export function makeStepScript(step: ToolInitStep): string {
  const lines = [`${elementVariable} = document.querySelector(${JSON.stringify(String(step.selector ?? ""))});`];
  lines.push(`if (${elementVariable}) {`);
  for (const [name, expression] of Object.entries(step.property ?? {})) {
    lines.push(`  ${elementVariable}[${JSON.stringify(name)}] = (${expression}\n);`);
  }
  if (step.action === "fill") {
    lines.push(`  ${elementVariable}.value = ${JSON.stringify(String(step.value ?? ""))};`);
  } else {
    lines.push(`  ${elementVariable}.click();`, `  ${elementVariable}.click();`);
  }
  lines.push(`  ${report("good")}`, `} else {`, `  ${report("")}`, `}`);
  return lines.join("\n");
}

/**
 * Sends the opening script and then each step's script to the web view `label`, one after
 * another: each waits for the answer to the one before and then for its step's `wait`.
 */
export async function insertJS(label: string, steps: readonly ToolInitStep[]): Promise<void> {
  await injectJs(label, makeOpeningScript());
  for (const step of steps) {
    const wait = Number(step.wait ?? 0);
    if (wait > 0) await pause(wait);
    await injectJs(label, makeStepScript(step));
  }
}

/** The window labelled `key`, or null. */
export async function getToolWindow(key: string): Promise<{ label: string } | null> {
  return (await getAllWindows()).find((w) => w.label === key) ?? null;
}

/** Hides the tool this page has shown, then shows the tool `key` and marks it shown. */
export async function showTool(key: string): Promise<void> {
  if (!key) return;
  if (activeToolKey) await hideTool(activeToolKey);
  if (!(await getToolWindow(key))) throw new Error("Error showing. Tool not found");
  await showWindow(key);
  activeToolKey = key;
}

/** Hides the tool `key` and clears the shown mark. */
export async function hideTool(key: string): Promise<void> {
  if (!key) return;
  if (!(await getToolWindow(key))) throw new Error("Error hiding. Tool not found");
  await hideWindow(key);
  activeToolKey = "";
}

/** Hides the tool marked shown, if any. */
export function hideActiveTool(): Promise<void> {
  return hideTool(activeToolKey);
}

/** True while this page counts a tool as shown. */
export function isToolActive(): boolean {
  return activeToolKey !== "";
}
