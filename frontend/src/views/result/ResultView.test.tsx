import { afterEach, describe, expect, it, vi } from "vitest";
import { screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { ILayout } from "@/types/common";
import { trackEvent } from "@/utils/analytics/userTracking";
import { answer, layoutStep, makeDocs, makeGroup, makeMedia, makeValue, traitStep } from "@/src/utils/traits.fixture";
import { renderLayouts } from "@/src/components/Layout/testing";
import { builtInBackground } from "@/src/components/trait-selection/useTraits";
import { getResultLayout } from "./resultLayout";
import { resetBlurredCopies } from "@/src/utils/blurredCopies";
import { ResultView } from "./ResultView";

vi.mock("@/utils/analytics/userTracking", async (original) => ({
  ...(await original<object>()),
  trackEvent: vi.fn(),
}));
afterEach(() => vi.mocked(trackEvent).mockClear());

const mood = makeGroup("Mood", [makeValue("Calm", { media: "sea" }), makeValue("Busy", { media: "city" })], { control: "background" });
const layoutMap = {
  5: { type: "text", text: { en: "Your result" }, style: { grow: 0, height: 300 } } as ILayout,
};
const docs = (template = {}) => makeDocs({
  groups: { 1: mood }, layoutMap, media: [makeMedia("sea"), makeMedia("city"), makeMedia("base")], template,
});
const view = () => document.querySelector<HTMLElement>("[data-view=result]");
const imageOf = (el: HTMLElement) => el.style.backgroundImage;

describe("getResultLayout", () => {
  it.each([
    ["a layout step", [traitStep(1), layoutStep(5)], { ...layoutMap[5], keyPath: "5" }],
    ["a layout step whose layout is missing: the path alone", [layoutStep(9)], { keyPath: "9" }],
    ["a trait step", [traitStep(1)], undefined],
    ["no steps", [], undefined],
    ["a step with a key that is no number", [{ key: "5", type: "layout" }], undefined],
  ])("%s", (_, steps, node) => {
    expect(getResultLayout(layoutMap, steps as never)).toEqual(node);
  });
});

describe("ResultView", () => {
  it("draws nothing before a layout step", () => {
    renderLayouts(<ResultView />, { templateDocs: docs(), routeSteps: [traitStep(1)] });
    expect(view()).toBeNull();
  });

  it("draws the step's layout, grown, in the 1000 × 704 area over the chosen background, with Back only", () => {
    renderLayouts(<ResultView />, {
      templateDocs: docs(), routeSteps: [traitStep(1), layoutStep(5)], answers: [answer(mood, "Busy")],
    });
    expect(imageOf(view()!)).toBe('url("file:///media/city.png")');
    const area = document.querySelector<HTMLElement>("[data-part=layout-area]")!;
    // 1000 × 704 design units at a scale of 1.08.
    expect([getComputedStyle(area).width, getComputedStyle(area).height]).toEqual(["1080px", "760.32px"]);
    const entry = area.querySelector<HTMLElement>("[data-key-path='5']")!;
    expect(getComputedStyle(entry).flexGrow).toBe("1");
    expect(screen.getByText("Your result")).toBeInTheDocument();
    expect(screen.getAllByRole("button").map((button) => button.textContent)).toEqual(["Back"]);
  });

  it.each([
    ["the template's background", { backgroundMedia: "base" }, 'url("file:///media/base.png")'],
    ["the built-in picture", {}, `url("${builtInBackground}")`],
  ])("without a chosen background shows %s", (_, template, image) => {
    renderLayouts(<ResultView />, { templateDocs: docs(template), routeSteps: [layoutStep(5)] });
    expect(imageOf(view()!)).toBe(image);
  });

  it("Back sends one event, drops the step, and the layout and background stay while the screen fades", async () => {
    const world = renderLayouts(<ResultView />, {
      templateDocs: docs(), routeSteps: [traitStep(1), layoutStep(5)], answers: [answer(mood, "Calm")],
    });
    const back = screen.getByRole("button", { name: /Back/ });
    await userEvent.click(back);
    await userEvent.click(back);
    expect(vi.mocked(trackEvent).mock.calls).toEqual([["Layout Back"]]);
    expect(world.routeSteps()).toEqual([traitStep(1)]);
    expect(screen.getByText("Your result")).toBeInTheDocument();
    expect(imageOf(view()!)).toBe('url("file:///media/sea.png")');
    // The end of the session empties the route; still the same screen until it is gone.
    world.setRouteSteps([]);
    expect(screen.getByText("Your result")).toBeInTheDocument();
    expect(imageOf(view()!)).toBe('url("file:///media/sea.png")');
  });

  it("blurs the background behind the layout by a backdrop blur until the picture's blurred copy is made, then by the copy", async () => {
    // jsdom neither loads pictures nor draws: each picture loads, and a canvas hands back blank pixels.
    resetBlurredCopies();
    vi.stubGlobal("Image", class {
      naturalWidth = 4;
      naturalHeight = 3;
      onload: (() => void) | null = null;
      set src(_url: string) {
        setTimeout(() => this.onload?.(), 0);
      }
    });
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(() => ({
      drawImage() {}, putImageData() {},
      getImageData: (_x: number, _y: number, w: number, h: number) => ({ data: new Uint8ClampedArray(w * h * 4) }),
    }) as unknown as CanvasRenderingContext2D);
    vi.spyOn(HTMLCanvasElement.prototype, "toBlob").mockImplementation((done) => done(new Blob()));
    vi.spyOn(URL, "createObjectURL").mockImplementation(() => "blob:blurred-sea");
    try {
      renderLayouts(<ResultView />, { templateDocs: docs(), routeSteps: [traitStep(1), layoutStep(5)], answers: [answer(mood, "Calm")] });
      const blur = () => document.querySelector<HTMLElement>("[data-part=result-blur]")!;
      expect(getComputedStyle(blur()).backdropFilter).toBe("blur(10px)");
      await waitFor(() => expect(blur().style.backgroundImage).toBe('url("blob:blurred-sea")'));
      expect(getComputedStyle(blur()).backdropFilter).not.toContain("blur");
      expect(imageOf(view()!)).toBe('url("file:///media/sea.png")');
    } finally {
      resetBlurredCopies();
      vi.unstubAllGlobals();
      vi.restoreAllMocks();
    }
  });

  it("around a missing layout draws its frame, background and Back", () => {
    renderLayouts(<ResultView />, { templateDocs: docs(), routeSteps: [layoutStep(9)] });
    expect(document.querySelector("[data-part=layout-area] [data-key-path='9']")).not.toBeNull();
    expect(screen.getByRole("button", { name: /Back/ })).toBeInTheDocument();
  });
});
