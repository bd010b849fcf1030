import { act, fireEvent, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { AppStatus, TemplateRoute } from "@/types/common";
import { initTracking, whenTrackingLoaded } from "@/utils/analytics/userTracking";
import { CustomerLogo } from "../CustomerLogo";
import { FooterButtons } from "./FooterButtons";
import { feedbackPrompt } from "./UserFeedback";
import { makeMedia, renderFrame, type FrameConfig, type FrameProbe } from "./frame.fixture";

const sent = vi.hoisted(() => [] as { name: string; properties: Record<string, unknown> }[]);
vi.mock("@amplitude/analytics-browser", () => ({
  init: vi.fn(),
  track: (name: string, properties: Record<string, unknown>) => {
    sent.push({ name, properties });
    return { promise: Promise.resolve() };
  },
}));
// The shortcut's layout drawn as its key path, so the overlay's content can be told apart.
vi.mock("@/src/components/Layout", () => ({
  Layout: ({ keyPath }: { keyPath: string }) => <p>layout {keyPath}</p>,
}));

const tick = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
const step = (key: number): TemplateRoute => ({ key, type: "trait" });
const full: FrameConfig = {
  template: { feedback: { qrCodeMedia: "qr" }, layoutShortcut: { key: 7 }, logo: { media: "logo", text: { en: "Harbor" } } },
  media: [makeMedia("qr"), makeMedia("logo")],
};

function go(probe: FrameProbe, status: AppStatus, steps: TemplateRoute[] = []) {
  act(() => probe.session.updateStatus(status));
  act(() => probe.session.updateRouteSteps(steps));
}
const button = (name: string) => screen.queryByRole("button", { name });
const buttons = () => screen.queryAllByRole("button").map((b) => b.getAttribute("aria-label") ?? b.textContent);
const popoverOpen = () => button("Feedback")?.getAttribute("aria-expanded") === "true";

beforeEach(async () => {
  vi.useFakeTimers();
  sent.length = 0;
  vi.stubEnv("VITE_ANALYTICS_KEY_FACILITIES", "0123456789abcdef0123456789abcdef");
  initTracking("Facilities", { facility: "Harbour Branch" });
  await whenTrackingLoaded();
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllEnvs();
});

describe("footer", () => {
  it.each<[string, AppStatus, FrameConfig, string[]]>([
    ["settings screen: none", "init", full, []],
    ["attract screen: none", "screensaver", full, []],
    ["a session: all four", "active", full, ["Settings", "Feedback", "Shortcut", "End Session"]],
    ["preview: no settings", "active", { ...full, preview: true }, ["Feedback", "Shortcut", "End Session"]],
    ["an event: no feedback", "active", { ...full, event: { id: "e" } }, ["Settings", "Shortcut", "End Session"]],
    ["a feedback code the template lacks, no shortcut", "active", { template: { feedback: { qrCodeMedia: "gone" } } }, ["Settings", "End Session"]],
  ])("%s", (_case, status, config, expected) => {
    const { probe } = renderFrame(<FooterButtons />, config);
    go(probe, status, status === "active" ? [step(1)] : []);
    expect(buttons()).toEqual(expected);
  });

  it("the cog ends the session into the settings screen at once", () => {
    const { probe } = renderFrame(<FooterButtons />, full);
    go(probe, "active", [step(1)]);
    fireEvent.click(button("Settings")!);
    expect(probe.session.status).toBe("init");
    expect(sent.filter((e) => e.name === "Session Ended").map((e) => e.properties.method)).toEqual(["settings"]);
  });

  it("End Session ends early into the attract screen", () => {
    const { probe } = renderFrame(<FooterButtons />, full);
    go(probe, "active", [step(1), step(2)]);
    fireEvent.click(button("End Session")!);
    expect(probe.session.status).toBe("screensaver");
    expect(sent.find((e) => e.name === "Session Ended")?.properties).toMatchObject({ method: "early-button", status: "screensaver" });
  });

  it.each([
    ["first question: keeps its look after 30 s idle", [step(1)], false],
    ["second question: turns primary with black text after 30 s idle", [step(1), step(2)], true],
  ])("End Session %s", async (_case, steps, highlighted) => {
    const { probe } = renderFrame(<FooterButtons />, { ...full, primaryColor: "#2BB5A0" });
    go(probe, "active", steps);
    const end = button("End Session")!;
    await tick(29_999);
    expect(end).not.toHaveAttribute("data-highlighted");
    await tick(1);
    expect(end.hasAttribute("data-highlighted")).toBe(highlighted);
    if (highlighted) {
      expect(getComputedStyle(end).backgroundColor).toBe("rgb(43, 181, 160)");
      expect(getComputedStyle(end).color).toBe("var(--chakra-colors-black)");
    }
    // Any tap makes the visitor busy again.
    fireEvent.click(document.body.firstElementChild!);
    fireEvent.click(end.parentElement!);
    expect(end).not.toHaveAttribute("data-highlighted");
  });
});

describe("feedback popover", () => {
  async function openFeedback() {
    const rendered = renderFrame(<FooterButtons />, full);
    go(rendered.probe, "active", [step(1)]);
    fireEvent.click(button("Feedback")!);
    await tick(0);
    return rendered;
  }

  it("opens with its prompt and code and sends the event with the status", async () => {
    await openFeedback();
    expect(popoverOpen()).toBe(true);
    const content = screen.getByTestId("feedback-content");
    expect(within(content).getByText(feedbackPrompt)).toBeInTheDocument();
    expect(content.querySelector("img")).toHaveAttribute("src", "file:///media/qr.png");
    expect(sent.filter((e) => e.name === "Feedback Opened").map((e) => e.properties)).toEqual([
      { facility: "Harbour Branch", status: "active" },
    ]);
    // Inside the left footer row.
    expect(screen.getByTestId("footer-left").contains(content)).toBe(true);
  });

  it("closes by itself after 30 s", async () => {
    await openFeedback();
    await tick(29_999);
    expect(popoverOpen()).toBe(true);
    await tick(1);
    expect(popoverOpen()).toBe(false);
  });

  it("closes at once when the visitor moves on, and its timer goes with it", async () => {
    const { probe } = await openFeedback();
    await tick(10_000);
    act(() => probe.session.updateRouteSteps([step(1), step(2)]));
    await tick(0);
    expect(popoverOpen()).toBe(false);
    // Opened again, it stays its full 30 s: the earlier timer does not cut it short.
    fireEvent.click(button("Feedback")!);
    await tick(25_000);
    expect(popoverOpen()).toBe(true);
    await tick(5_000);
    expect(popoverOpen()).toBe(false);
  });

  it("closes on a second tap of its button", async () => {
    await openFeedback();
    fireEvent.click(button("Feedback")!);
    await tick(0);
    expect(popoverOpen()).toBe(false);
    expect(sent.filter((e) => e.name === "Feedback Opened")).toHaveLength(1);
  });
});

describe("layout shortcut", () => {
  const overlay = () => screen.queryByTestId("shortcut-overlay");

  it("opens the template's layout, turns into Done, and closes with it", () => {
    const { probe } = renderFrame(<FooterButtons />, full);
    go(probe, "active", [step(1)]);
    fireEvent.click(button("Shortcut")!);
    expect(overlay()).not.toBeNull();
    expect(within(overlay()!).getByText("layout 7")).toBeInTheDocument();
    fireEvent.click(button("Done")!);
    expect(overlay()).toBeNull();
    expect(button("Shortcut")).not.toBeNull();
  });

  it.each<[string, AppStatus]>([
    ["End Session", "screensaver"],
    ["the cog", "init"],
  ])("is off after the session ends with %s, and stays off in the next session", (name, status) => {
    const { probe } = renderFrame(<FooterButtons />, full);
    go(probe, "active", [step(1)]);
    fireEvent.click(button("Shortcut")!);
    fireEvent.click(button(name === "the cog" ? "Settings" : name)!);
    expect(probe.session.status).toBe(status);
    expect(overlay()).toBeNull();
    go(probe, "active", [step(1)]);
    expect(overlay()).toBeNull();
    expect(button("Shortcut")).not.toBeNull();
  });
});

describe("customer logo", () => {
  const logo = () => screen.queryByTestId("customer-logo");
  const pictures = () => [...(logo()?.querySelectorAll("img") ?? [])].map((img) => img.getAttribute("src"));

  it.each<[string, AppStatus, FrameConfig, string[] | null]>([
    ["attract screen with a facility: none", "screensaver", full, null],
    ["attract screen without a facility: logo and badge", "screensaver", { ...full, facility: null }, ["file:///media/logo.png", "/common/by-tessarine-light.svg"]],
    ["a question: logo and badge", "active", full, ["file:///media/logo.png", "/common/by-tessarine-light.svg"]],
    ["branding hidden: logo alone", "active", { ...full, workspace: { branding: { hideBranding: true } } }, ["file:///media/logo.png"]],
    ["logo picture missing: the product logo", "active", { ...full, media: [] }, ["/common/tessarine-logo-light.svg"]],
    ["no logo: none", "active", { template: {} }, null],
  ])("%s", (_case, status, config, expected) => {
    const { probe } = renderFrame(<CustomerLogo />, config);
    go(probe, status);
    expect(logo() === null ? null : pictures()).toEqual(expected);
    if (expected) expect(within(logo()!).getByText("Harbor")).toBeInTheDocument();
  });
});
