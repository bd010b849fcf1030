import { describe, expect, it } from "vitest";
import type { TemplateRouteType } from "@/types/common";
import { getLayerState, getScreen, getTransitionDelay, type Screen } from "./screens";

describe("getScreen", () => {
  it.each([
    ["init", undefined, "init"],
    ["screensaver", undefined, "screensaver"],
    ["register", undefined, "register"],
    ["opt-in", "layout", "register"],
    ["active", undefined, "trait-selection"],
    ["active", "trait", "trait-selection"],
    ["active", "layout", "result"],
    ["active", "something-else", "result"],
  ] as const)("%s with last step %s shows %s", (status, type, screen) => {
    // A stored route may carry a type the kiosk doesn't know: it counts as a layout.
    expect(getScreen(status, type as TemplateRouteType | undefined)).toBe(screen);
  });
});

describe("getTransitionDelay", () => {
  it.each<[Screen, Screen, number]>([
    ["trait-selection", "result", 1300],
    ["init", "register", 500],
    ["screensaver", "register", 500],
    ["register", "trait-selection", 1000],
    ["result", "trait-selection", 0],
    ["init", "screensaver", 0],
    ["screensaver", "trait-selection", 0],
    ["result", "screensaver", 0],
  ])("%s → %s waits %i ms", (from, to, delay) => {
    expect(getTransitionDelay(from, to)).toBe(delay);
  });
});

describe("getLayerState", () => {
  it("keeps the question screen mounted underneath once the settings screen has been left", () => {
    expect(getLayerState("trait-selection", true, "init", "screensaver").mounted).toBe(false);
    expect(getLayerState("trait-selection", true, "screensaver", "screensaver")).toEqual({
      mounted: true, opacity: 0, zIndex: -1,
    });
  });

  it("draws the old screen on top, fading, and the new one fully visible beneath", () => {
    expect(getLayerState("init", false, "init", "screensaver")).toEqual({ mounted: true, opacity: 0, zIndex: 1 });
    expect(getLayerState("screensaver", false, "init", "screensaver")).toEqual({ mounted: true, opacity: 1, zIndex: 0 });
    expect(getLayerState("result", false, "init", "screensaver").mounted).toBe(false);
  });

  it("shows the first screen alone when previous and next are the same", () => {
    expect(getLayerState("init", false, "init", "init")).toEqual({ mounted: true, opacity: 1, zIndex: 1 });
  });
});
