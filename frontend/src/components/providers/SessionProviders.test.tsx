import { act, fireEvent, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { AppStatus, SessionTrait, TemplateRoute } from "@/types/common";
import { initTracking, whenTrackingLoaded, updateDefaultTrackingProperties } from "@/utils/analytics/userTracking";
import { installFakeShell, type FakeShell } from "@/utils/shell/fake";
import { initTool, isToolActive, showTool } from "@/src/utils/toolUtils";
import { makeTemplateDocs, renderSession, type Probe } from "./session.fixture";

const sent = vi.hoisted(() => [] as { name: string; properties: Record<string, unknown> }[]);
vi.mock("@amplitude/analytics-browser", () => ({
  init: vi.fn(),
  track: (name: string, properties: Record<string, unknown>) => {
    sent.push({ name, properties });
    return { promise: Promise.resolve() };
  },
}));

const tick = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
/** The time-out dialog is open (a closing dialog stays in the page for its exit animation). */
const dialogShown = () => {
  const title = screen.queryByText("Are you still there?");
  return title !== null && title.closest('[role="dialog"]')?.getAttribute("data-state") === "open";
};
const ended = () => sent.filter((e) => e.name === "Session Ended").map((e) => e.properties);

function enter(probe: Probe, status: AppStatus, routeSteps: TemplateRoute[]) {
  act(() => probe.session.updateStatus(status));
  act(() => probe.session.updateRouteSteps(routeSteps));
}

const traitStep: TemplateRoute = { key: 1, type: "trait" };
const answer = (groupTitle: string, title: string, traitId = title): SessionTrait => ({ groupTitle, title, traitId });

beforeEach(async () => {
  vi.useFakeTimers();
  sent.length = 0;
  vi.stubEnv("VITE_ANALYTICS_KEY_FACILITIES", "0123456789abcdef0123456789abcdef");
  initTracking("Facilities", { facility: "Harbour Branch" });
  await whenTrackingLoaded();
  localStorage.clear();
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllEnvs();
  vi.restoreAllMocks();
});

describe("inactivity timers", () => {
  type Check = { at: number; idle: boolean; dialog: boolean; status: AppStatus; ended: string[] };
  it.each<[string, AppStatus, TemplateRoute[], Check[]]>([
    ["a question screen: idle at 30 s, dialog at 5 min, ended by itself 30 s later", "active", [traitStep], [
      { at: 29_999, idle: false, dialog: false, status: "active", ended: [] },
      { at: 30_000, idle: true, dialog: false, status: "active", ended: [] },
      { at: 299_999, idle: true, dialog: false, status: "active", ended: [] },
      { at: 300_000, idle: true, dialog: true, status: "active", ended: [] },
      { at: 329_999, idle: true, dialog: true, status: "active", ended: [] },
      { at: 330_000, idle: false, dialog: false, status: "screensaver", ended: ["timeout-auto"] },
      { at: 1_000_000, idle: false, dialog: false, status: "screensaver", ended: ["timeout-auto"] },
    ]],
    ["active without steps: back to the attract screen after 60 s without ending", "active", [], [
      { at: 59_999, idle: true, dialog: false, status: "active", ended: [] },
      { at: 60_000, idle: false, dialog: false, status: "screensaver", ended: [] },
      { at: 1_000_000, idle: false, dialog: false, status: "screensaver", ended: [] },
    ]],
    ["the settings screen runs no timer", "init", [], [
      { at: 1_000_000, idle: false, dialog: false, status: "init", ended: [] },
    ]],
    ["the attract screen runs no timer", "screensaver", [traitStep], [
      { at: 1_000_000, idle: false, dialog: false, status: "screensaver", ended: [] },
    ]],
  ])("%s", async (_name, status, steps, checks) => {
    const { probe } = renderSession({ templateDocs: makeTemplateDocs() });
    enter(probe, status, steps);
    let now = 0;
    for (const check of checks) {
      await tick(check.at - now);
      now = check.at;
      expect({
        at: now, idle: probe.isIdle, dialog: dialogShown(), status: probe.session.status,
        ended: ended().map((e) => e.method),
      }).toEqual(check);
    }
  });

  it.each([
    ["a tap on the screen", () => fireEvent.click(screen.getByText("screen button"))],
    ["a tap inside a portal", () => fireEvent.click(screen.getByText("portal button"))],
  ])("%s restarts every timer", async (_name, tap) => {
    const { probe } = renderSession();
    enter(probe, "active", [traitStep]);
    await tick(290_000);
    expect(probe.isIdle).toBe(true);
    tap();
    await tick(0);
    expect(probe.isIdle).toBe(false);
    await tick(299_999);
    expect(dialogShown()).toBe(false);
    await tick(1);
    expect(dialogShown()).toBe(true);
  });

  it("restarts every timer when a step is taken", async () => {
    const { probe } = renderSession();
    enter(probe, "active", [traitStep]);
    await tick(299_000);
    act(() => probe.session.updateRouteSteps([traitStep, { key: 2, type: "layout" }]));
    await tick(299_999);
    expect(dialogShown()).toBe(false);
    await tick(1);
    expect(dialogShown()).toBe(true);
  });

  it("closes the dialog on a tap anywhere and starts over", async () => {
    const { probe } = renderSession();
    enter(probe, "active", [traitStep]);
    await tick(300_000);
    fireEvent.click(screen.getByText("screen button"));
    await tick(0);
    expect(dialogShown()).toBe(false);
    await tick(40_000);
    expect([probe.session.status, ended()]).toEqual(["active", []]);
    await tick(260_000);
    expect(dialogShown()).toBe(true);
  });

  it.each([
    ["END ends the session with timeout-button", "END", "screensaver", ["timeout-button"]],
    ["CONTINUE keeps the session and starts over", "CONTINUE", "active", []],
  ])("%s", async (_name, button, status, methods) => {
    const { probe } = renderSession();
    enter(probe, "active", [traitStep]);
    await tick(300_000);
    fireEvent.click(screen.getByText(button));
    await tick(0);
    expect(dialogShown()).toBe(false);
    expect(probe.session.status).toBe(status);
    expect(ended().map((e) => e.method)).toEqual(methods);
    await tick(60_000);
    expect(ended().map((e) => e.method)).toEqual(methods);
  });
});

describe("a tap", () => {
  it.each([
    ["a routing tree with a root key starts a session at the root step",
      makeTemplateDocs({ key: 3, type: "trait", default: { key: 1, type: "layout" }, valueRoutes: [] }),
      { status: "active", routeSteps: [{ key: 3, type: "trait" }], ended: [] }],
    ["no template documents: nothing happens", null,
      { status: "screensaver", routeSteps: [], ended: [] }],
    ["no routing tree: the session ends at once with final-button", makeTemplateDocs(undefined),
      { status: "screensaver", routeSteps: [], ended: ["final-button"] }],
  ])("on the attract screen with %s", async (_name, templateDocs, expected) => {
    const { probe } = renderSession({ templateDocs });
    act(() => probe.session.updateStatus("screensaver"));
    fireEvent.click(screen.getByText("screen button"));
    await tick(0);
    expect({ status: probe.session.status, routeSteps: probe.session.routeSteps, ended: ended().map((e) => e.method) })
      .toEqual(expected);
  });

  it("on the attract screen with a root without key logs and stays", async () => {
    const log = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const { probe } = renderSession({
      templateDocs: makeTemplateDocs({ type: "trait" } as unknown as Parameters<typeof makeTemplateDocs>[0]),
    });
    act(() => probe.session.updateStatus("screensaver"));
    fireEvent.click(screen.getByText("screen button"));
    await tick(0);
    expect(log).toHaveBeenCalledWith("Trait group not found");
    expect(probe.session.status).toBe("screensaver");
  });

  it("starting a session begins with an empty draft, also after the 60 s return kept one", async () => {
    const { probe } = renderSession({ templateDocs: makeTemplateDocs({ key: 1, type: "trait" }) });
    enter(probe, "active", []);
    act(() => probe.session.mergeSession({ traits: [answer("Q", "A")] }));
    await tick(60_000);
    expect(probe.session.status).toBe("screensaver");
    expect(probe.session.session?.traits).toHaveLength(1);
    fireEvent.click(screen.getByText("screen button"));
    await tick(0);
    expect([probe.session.status, probe.session.session]).toEqual(["active", undefined]);
  });
});

describe("tool windows and the session", () => {
  let shell: FakeShell;
  beforeEach(() => {
    shell = installFakeShell();
  });
  afterEach(() => shell.uninstall());

  async function shownTool() {
    const key = await initTool({ id: `tool-${Math.random()}`, created: 1, createdBy: "u", updated: 1, updatedBy: "u", url: "https://tool.test/" }, 1200, 700);
    await tick(0);
    await showTool(key);
    return key;
  }

  it("a tap while a tool is shown only hides the tool and restarts the timers", async () => {
    const target = vi.fn();
    const { probe } = renderSession({}, { children: <button type="button" onClick={target}>target</button> });
    enter(probe, "active", [traitStep]);
    const key = await shownTool();
    await tick(290_000);
    fireEvent.click(screen.getByText("target"));
    await tick(0);
    expect([target.mock.calls.length, shell.windows.get(key)?.visible, isToolActive(), probe.isIdle])
      .toEqual([0, false, false, false]);
    fireEvent.click(screen.getByText("target"));
    expect(target).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["the time-out dialog opens", async (probe: Probe) => { void probe; await tick(300_000); }],
    ["the session ends", async (probe: Probe) => { act(() => probe.session.endSession("early-button")); await tick(0); }],
  ])("a shown tool is hidden when %s", async (_name, run) => {
    const { probe } = renderSession();
    enter(probe, "active", [traitStep]);
    const key = await shownTool();
    await run(probe);
    expect([shell.windows.get(key)?.visible, isToolActive()]).toEqual([false, false]);
  });
});

describe("endSession", () => {
  it.each<[string, Parameters<Probe["session"]["endSession"]>, AppStatus]>([
    ["End Session in the footer", ["early-button"], "screensaver"],
    ["the settings button", ["settings", "init"], "init"],
    ["END in the dialog", ["timeout-button", "screensaver"], "screensaver"],
  ])("after %s sends \"Session Ended\" with method, status, duration and the default properties", async (_name, args, status) => {
    const { probe } = renderSession({ templateDocs: makeTemplateDocs({ key: 1, type: "trait" }) });
    act(() => probe.session.updateStatus("screensaver"));
    updateDefaultTrackingProperties({ companyName: "Welcome, Ada" });
    fireEvent.click(screen.getByText("screen button"));
    await tick(12_500);
    act(() => probe.session.mergeSession({ traits: [answer("Q", "A")] }));
    act(() => probe.session.endSession(...args));
    expect(ended()).toEqual([{ method: args[0], status, duration: 12.5, facility: "Harbour Branch", companyName: "Welcome, Ada" }]);
    expect({ status: probe.session.status, routeSteps: probe.session.routeSteps, session: probe.session.session })
      .toEqual({ status, routeSteps: [], session: undefined });
  });

  it("merges the answers the session holds when it ends into the counts", async () => {
    const { probe, rerenderWith } = renderSession({ templateDocs: makeTemplateDocs({ key: 1, type: "trait" }) });
    for (const id of ["v1", "v2"]) {
      enter(probe, "active", [traitStep]);
      act(() => probe.session.mergeSession({ traits: [answer("Where?", "Lisbon", id), answer("Why?", "Fun")] }));
      act(() => probe.session.mergeSession({ traits: [answer("Where?", "Lisbon", id)] }));
      act(() => probe.session.endSession("early-button"));
    }
    act(() => probe.session.endSession("early-button"));
    expect(probe.counts.selectionCounts).toEqual([{ groupTitle: "Where?", title: "Lisbon", traitId: "v1", count: 2 }]);
    rerenderWith({ facilityId: "f2", templateDocs: makeTemplateDocs({ key: 1, type: "trait" }) });
    expect(probe.counts.selectionCounts).toEqual([]);
  });

  it("counts the session as it stands when a timer ends it", async () => {
    const { probe } = renderSession();
    enter(probe, "active", [traitStep]);
    await tick(200_000);
    act(() => probe.session.mergeSession({ traits: [answer("Q", "Late")] }));
    await tick(330_000);
    expect(ended().map((e) => e.method)).toEqual(["timeout-auto"]);
    expect(probe.counts.selectionCounts.map((c) => c.title)).toEqual(["Late"]);
  });
});

describe("the draft session", () => {
  it("merges objects key by key and replaces lists whole", () => {
    const { probe } = renderSession();
    act(() => probe.session.mergeSession({ lead: { custom: { email: "a@b.c" } }, traits: [answer("Q", "A"), answer("Q", "B")] }));
    act(() => probe.session.mergeSession({ lead: { followUp: true, custom: { school: "X" } }, traits: [answer("Q", "C")] }));
    expect(probe.session.session).toEqual({
      lead: { followUp: true, custom: { email: "a@b.c", school: "X" } },
      traits: [answer("Q", "C")],
    });
  });

  it("reads the English entry of a text, nothing when it is missing", () => {
    const { probe } = renderSession();
    expect([
      probe.session.getLanguageValue({ en: "Hello", es: "Hola" }),
      probe.session.getLanguageValue({ es: "Hola" } as never),
      probe.session.getLanguageValue(undefined),
    ]).toEqual(["Hello", undefined, undefined]);
    expect([probe.session.language, probe.session.preview]).toEqual(["en", false]);
  });
});

describe("the stored session", () => {
  const stored = { status: "active", routeSteps: [traitStep], session: { traits: [answer("Q", "A")] }, _version: 0 };

  it("is ignored and removed when mirroring is off: the page starts at init", () => {
    localStorage.setItem("veltrano-session-cache", JSON.stringify(stored));
    const { probe } = renderSession();
    expect([probe.session.status, probe.session.routeSteps, probe.session.session]).toEqual(["init", [], undefined]);
    expect(localStorage.getItem("veltrano-session-cache")).toBeNull();
  });

  it("is resumed, kept in step and emptied at the session end when mirroring is on", () => {
    localStorage.setItem("veltrano-session-cache", JSON.stringify(stored));
    const { probe } = renderSession({}, { cache: true });
    expect([probe.session.status, probe.session.routeSteps]).toEqual(["active", [traitStep]]);
    act(() => probe.session.updateRouteSteps([traitStep, { key: 2, type: "trait" }]));
    expect(JSON.parse(localStorage.getItem("veltrano-session-cache")!).routeSteps).toHaveLength(2);
    act(() => probe.session.endSession("early-button"));
    expect(JSON.parse(localStorage.getItem("veltrano-session-cache") ?? "null")).toBeNull();
  });
});
