// The page-side clock of the tap benchmark: a script run in the kiosk page (WebDriver Execute
// Script) before a tap. It notes the tap's time from the page's own pointer event and, frame by
// frame, when each milestone of the transition that follows is on screen, so the figures are page
// time, not WebDriver round trips.
//
// Each frame: the requestAnimationFrame callback notes the frame's time and posts a message; the
// message runs after that frame's rendering, when everything the frame's callbacks changed (the
// animation library moves the panels from its own frame callbacks) is laid out. Milestones true
// there were drawn in that frame; the time of the next frame's callback is when it has been painted.

/** The transitions measured, by the milestones after the tap. */
export type TransitionKind = "question" | "done";

export type PageRecord = {
  kind: TransitionKind;
  /** performance.now() time of the tap (pointer down). */
  tap: number | null;
  /** Time of the click, i.e. the pointer's release (Next acts on it). */
  click: number | null;
  /** When the click had reached its last listener: Next's handler and the screen's render had run. */
  clickWorkDone: number | null;
  /** Whether a background picture of the question screen changed role (it then fades for 400 + 400 ms). */
  backgroundChanged: boolean;
  /** Times of the frames from the install to the last milestone's paint. */
  frames: number[];
  /** Milestone name → time of the first frame that drew it. */
  drawn: Record<string, number>;
  /** Milestone name → time of the frame after it (it has been painted). */
  painted: Record<string, number>;
  done: boolean;
  error: string | null;
};

/** Milestones of each transition, in the order they come. */
export const milestoneNames: Record<TransitionKind, string[]> = {
  question: ["next question in place", "question screen at rest"],
  done: ["done panel in place", "checkmark drawn", "result screen shown", "question screen faded out"],
};

/** The global the record lives in while a transition is measured. */
export const recordName = "__visitorTapRecord";

/**
 * The script; `arguments[0]` is the kind. It returns nothing; the record is read afterwards from
 * `window[recordName]`.
 */
export const installPageClock = `
const kind = arguments[0];
const recordName = ${JSON.stringify(recordName)};
const names = ${JSON.stringify(milestoneNames)}[kind];
const screen = document.querySelector("[data-screen=trait-selection]");
const before = screen && screen.querySelector("[data-position=current]");
const record = {
  kind, tap: null, click: null, clickWorkDone: null, backgroundChanged: false, frames: [], drawn: {}, painted: {}, done: false, error: null,
};
window[recordName] = record;
if (!screen || !before) { record.error = "no question on screen"; return; }

const onDown = (event) => {
  if (record.tap !== null) return;
  const now = performance.now();
  // Event times are on the performance clock in this engine; an older engine's epoch time is not.
  record.tap = Math.abs(event.timeStamp - now) < 1000 ? event.timeStamp : now;
};
const onClick = () => { if (record.click === null) record.click = performance.now(); };
// The last listener the click reaches (the window, bubbling): Next's handler and the render it
// causes (the library renders a tap's update at once, before the event goes on) are over.
const onClickDone = () => { if (record.clickWorkDone === null) record.clickWorkDone = performance.now(); };
addEventListener("pointerdown", onDown, true);
addEventListener("mousedown", onDown, true);
addEventListener("click", onClick, true);
addEventListener("click", onClickDone, false);

const close = (a, b) => Math.abs(a - b) < 0.002;
const isIdentity = (transform) => {
  if (transform === "none") return true;
  const m = /^matrix\\(([^)]*)\\)$/.exec(transform);
  if (!m) return false;
  const [a, b, c, d, e, f] = m[1].split(",").map(Number);
  return close(a, 1) && close(b, 0) && close(c, 0) && close(d, 1) && Math.abs(e) < 0.5 && Math.abs(f) < 0.5;
};
const opacityOf = (el) => Number(getComputedStyle(el).opacity);
/** At the current position's targets: no shift, full size, opaque. */
const inPlace = (el) => !!el && el.isConnected && isIdentity(getComputedStyle(el).transform) && close(opacityOf(el), 1);
/** Gone from view: not displayed, detached, or transparent. */
const gone = (el) => !el || !el.isConnected || getComputedStyle(el).display === "none" || close(opacityOf(el), 0);
/** No finite animation (CSS or scripted through the Web Animations API) still running below root. */
const still = (root) => !root || root.getAnimations({ subtree: true }).every((a) =>
  a.playState !== "running" || a.effect?.getComputedTiming?.().endTime === Infinity);
const layer = (name) => document.querySelector("[data-screen=" + name + "]");

const roles = new MutationObserver(() => { if (record.click !== null) record.backgroundChanged = true; });
roles.observe(screen, { subtree: true, attributes: true, attributeFilter: ["data-role"] });
const donePanel = () => screen.querySelector("[data-part=done-panel]")?.closest("[data-position]");
const checks = {
  "next question in place": () => {
    const now = screen.querySelector("[data-position=current]");
    return now !== before && inPlace(now) && gone(before);
  },
  "question screen at rest": () => {
    const now = screen.querySelector("[data-position=current]");
    return now !== before && inPlace(now) && gone(before) && still(screen);
  },
  "done panel in place": () => {
    const panel = donePanel();
    return !!panel && panel.dataset.position === "current" && inPlace(panel) && gone(before);
  },
  "checkmark drawn": () => {
    const mark = donePanel()?.querySelector("svg[data-checked=true]");
    if (!mark) return false;
    return [...mark.querySelectorAll("path")].every((path) => {
      const style = getComputedStyle(path);
      return Math.abs(parseFloat(style.strokeDashoffset)) < 0.01 && close(Number(style.opacity), 1);
    });
  },
  "result screen shown": () => { const result = layer("result"); return !!result && close(opacityOf(result), 1); },
  "question screen faded out": () => {
    const result = layer("result"), questions = layer("trait-selection");
    return !!result && close(opacityOf(result), 1) && gone(questions) && still(result);
  },
};

const started = performance.now();
let toPaint = [];
const finish = () => {
  roles.disconnect();
  removeEventListener("pointerdown", onDown, true);
  removeEventListener("mousedown", onDown, true);
  removeEventListener("click", onClick, true);
  removeEventListener("click", onClickDone, false);
};
const channel = new MessageChannel();
let frameTime = 0;
channel.port1.onmessage = () => {
  if (record.click === null) return;
  for (const name of names) {
    if (name in record.drawn) continue;
    let shown = false;
    try { shown = checks[name](); } catch (error) { record.error = String(error); }
    if (shown) { record.drawn[name] = frameTime; toPaint.push(name); }
  }
};
const frame = () => {
  const now = performance.now();
  record.frames.push(now);
  for (const name of toPaint) record.painted[name] = now;
  toPaint = [];
  if (names.every((name) => name in record.painted)) { record.done = true; finish(); channel.port1.close(); return; }
  if (record.error || now - started > 30000) { record.error = record.error || "not every milestone was drawn within 30 s"; finish(); return; }
  frameTime = now;
  channel.port2.postMessage(0);
  requestAnimationFrame(frame);
};
requestAnimationFrame(frame);
`;
