// The screens the host can show, in drawing order. A screen whose view isn't part of this build
// shows only the page's background. Only the settings screen loads with the page; the visitor
// screens load on first use, the attract screen already once the settings screen has loaded.
import type { ComponentType } from "react";
import type { Screen } from "@/src/utils/screens";
import { InitView } from "@/src/views/init/InitView";
import { lazyView } from "../lazyView";
import { ShortcutOverlay } from "../providers/ShortcutProvider";

export type View = { screen: Screen; Component: ComponentType | null; keepMounted: boolean };

const ScreensaverView = lazyView(() => import("@/src/views/screensaver/ScreensaverView").then((m) => m.ScreensaverView));
const ResultView = lazyView(() => import("@/src/views/result/ResultView").then((m) => m.ResultView));
// The questions screen is drawn hidden behind the attract screen once the settings screen has gone;
// what comes after it (the result screen, the layout shortcut) loads with it, before any visitor taps.
const TraitSelectionView = lazyView(() => {
  void ResultView.preload();
  void ShortcutOverlay.preload();
  return import("@/src/views/trait-selection/TraitSelectionView").then((m) => m.TraitSelectionView);
});

export const screenTable: View[] = [
  { screen: "init", Component: InitView, keepMounted: false },
  { screen: "screensaver", Component: ScreensaverView, keepMounted: false },
  { screen: "trait-selection", Component: TraitSelectionView, keepMounted: true },
  { screen: "result", Component: ResultView, keepMounted: false },
];

/**
 * Loads the screen shown after the settings screen. Only that one: "Done" may come at once, and the
 * attract screen's first drawing would wait for the others' evaluation; they load with the questions
 * screen.
 */
export function preloadNextView(): Promise<unknown> {
  return ScreensaverView.preload();
}
