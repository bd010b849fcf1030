import { act, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { TemplateRoute } from "@/types/common";
import { Content } from "@/src/components/content/Content";
import type { View } from "@/src/components/content/screenTable";
import { makeMedia, renderFrame, type FrameConfig, type FrameProbe } from "@/src/components/footer/frame.fixture";
import { builtInBackground } from "@/src/components/trait-selection/useTraits";
import { ScreensaverView } from "./ScreensaverView";

const views: View[] = [
  { screen: "init", Component: () => <p>settings</p>, keepMounted: false },
  { screen: "screensaver", Component: ScreensaverView, keepMounted: false },
  { screen: "trait-selection", Component: () => <p>questions</p>, keepMounted: true },
  { screen: "result", Component: () => <p>result</p>, keepMounted: false },
];

const tick = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
const video = () => screen.queryByTestId("screensaver-video");
const en = (text: string) => ({ en: text });
const attract: FrameConfig = {
  template: { screensaverMedia: { initialImage: "cover", items: [{ id: "clip" }], subtitle: en("Explore the harbor") } },
  media: [makeMedia("cover"), makeMedia("clip", { type: "video", url: "file:///media/clip.mp4", dimensions: { width: 1920, height: 1080 } })],
};

function go(probe: FrameProbe, status: "init" | "screensaver" | "active", steps: TemplateRoute[] = []) {
  act(() => probe.session.updateStatus(status));
  act(() => probe.session.updateRouteSteps(steps));
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("attract screen video", () => {
  it("shows 5 s after each return to the attract screen, over the cover", async () => {
    const { probe } = renderFrame(<Content views={views} />, attract);
    go(probe, "screensaver");
    await tick(0); // the host mounts the screen
    await tick(4999);
    expect(screen.getByTestId("screensaver")).toBeInTheDocument();
    expect(video()).toBeNull();
    await tick(1);
    expect(video()).not.toBeNull();

    // A session, then back: the cover shows first and the video waits again.
    go(probe, "active", [{ key: 1, type: "trait" }]);
    await tick(600);
    expect(screen.queryByTestId("screensaver")).toBeNull();
    go(probe, "screensaver");
    await tick(0);
    expect(screen.getByTestId("screensaver")).toBeInTheDocument();
    expect(video()).toBeNull();
    await tick(4999);
    expect(video()).toBeNull();
    await tick(1);
    expect(video()).not.toBeNull();
  });

  it("waits from the moment the status becomes the attract screen's, not from the mounting", async () => {
    const { probe } = renderFrame(<ScreensaverView />, attract);
    await tick(10_000);
    expect(video()).toBeNull();
    go(probe, "screensaver");
    await tick(4999);
    expect(video()).toBeNull();
    await tick(1);
    expect(video()).not.toBeNull();
  });

  it("a status change within the 5 s clears the timer", async () => {
    const { probe } = renderFrame(<ScreensaverView />, attract);
    go(probe, "screensaver");
    await tick(3000);
    go(probe, "init");
    await tick(10_000);
    expect(video()).toBeNull();
  });

  it.each<[string, FrameConfig]>([
    ["a first item the template lacks", { ...attract, template: { screensaverMedia: { items: [{ id: "gone" }, { id: "clip" }] } } }],
    ["no items", { ...attract, template: { screensaverMedia: {} } }],
  ])("plays nothing for %s", async (_case, config) => {
    const { probe } = renderFrame(<ScreensaverView />, config);
    go(probe, "screensaver");
    await tick(6000);
    expect(video()).toBeNull();
  });

  it.each([
    ["a wide window: the window's height, narrower than the window", { width: 2560, height: 1080 }, "1920px", "1080px"],
    ["a tall window: the window's width", { width: 1080, height: 1920 }, "1080px", "607.5px"],
  ])("%s", async (_case, size, width, height) => {
    const { probe } = renderFrame(<ScreensaverView />, attract, size);
    go(probe, "screensaver");
    await tick(5000);
    await act(() => vi.dynamicImportSettled());
    const player = video()!.querySelector("video")!;
    expect(player).not.toBeNull();
    expect(player.getAttribute("src")).toBe("file:///media/clip.mp4");
    expect(player.muted).toBe(true);
    expect(player.loop).toBe(true);
    expect([player.style.width, player.style.height]).toEqual([width, height]);
  });
});

describe("attract screen texts", () => {
  it("with a facility: the greeting header and the visitors' names, no help line, no hand", () => {
    renderFrame(<ScreensaverView />, { ...attract, facility: { companyName: "Welcome, Ortega family", visitorNames: ["Ana", "Ben"] } });
    const header = screen.getByText("Welcome, Ortega family");
    expect(header.style.fontSize || getComputedStyle(header).fontSize).toBe(`${50 * 1.08}px`);
    expect(screen.getByText("Ana, Ben")).toBeInTheDocument();
    expect(screen.queryByText("Explore the harbor")).toBeNull();
    expect(screen.queryByText("Touch the screen to begin your journey.")).toBeNull();
    expect(screen.queryByTestId("animated-hand")).toBeNull();
  });

  it("without a facility: the workspace title, the subtitle, the help line and the hand", () => {
    renderFrame(<ScreensaverView />, { ...attract, facility: null });
    const header = screen.getByText("Harbor Science Center");
    expect(getComputedStyle(header).fontSize).toBe(`${70 * 1.08}px`);
    expect(screen.getByText("Explore the harbor")).toBeInTheDocument();
    expect(screen.getByText("Touch the screen to begin your journey.")).toBeInTheDocument();
    expect(screen.getByTestId("animated-hand")).toBeInTheDocument();
    expect(document.querySelector("[data-part=burst] svg")).not.toBeNull();
  });

  it("a facility document with malformed texts still draws: the title, the names that are texts", () => {
    renderFrame(<ScreensaverView />, { ...attract, facility: { companyName: { en: "Hi" } as never, visitorNames: ["Ana", 7, null] as never } });
    expect(screen.getByText("Harbor Science Center")).toBeInTheDocument();
    expect(screen.getByText("Ana")).toBeInTheDocument();
  });

  it("an empty help text shows an empty help line", () => {
    renderFrame(<ScreensaverView />, { ...attract, facility: null, template: { screensaverMedia: { helpText: en("") } } });
    expect(screen.queryByText("Touch the screen to begin your journey.")).toBeNull();
    expect(screen.getByTestId("animated-hand")).toBeInTheDocument();
  });
});

describe("attract screen background", () => {
  const background = () => getComputedStyle(screen.getByTestId("screensaver")).backgroundImage;
  it.each([
    ["a plain address", "file:///media/cover.png", 'url("file:///media/cover.png")'],
    ["a space and parentheses", "http://127.0.0.1:9/s/media/my cover (1).png", 'url("http://127.0.0.1:9/s/media/my cover (1).png")'],
    ["a quote that would end the rule", 'http://127.0.0.1:9/s/a").png', 'url("http://127.0.0.1:9/s/a\\").png")'],
  ])("the cover image with %s stays one quoted address", (_case, url, expected) => {
    renderFrame(<ScreensaverView />, { ...attract, media: [makeMedia("cover", { url })] });
    expect(background()).toBe(expected);
  });

  it.each<[string, FrameConfig, string | undefined]>([
    ["no cover: the built-in picture", { template: {} }, builtInBackground],
    ["a cover the template lacks: the template's background", { template: { screensaverMedia: { initialImage: "gone" }, backgroundMedia: "bg" }, media: [makeMedia("bg")] }, "file:///media/bg.png"],
    ["a background the template lacks: none", { template: { backgroundMedia: "gone" } }, undefined],
  ])("%s", (_case, config, expected) => {
    renderFrame(<ScreensaverView />, config);
    expect(background()).toBe(expected === undefined ? "none" : `url("${expected}")`);
  });
});
