// The screens the host can show, in drawing order. A screen whose view isn't part of this build
// shows only the page's background. Only the settings screen loads with the page; the visitor
// screens load on first use or once the start is over (`preloadLaterViews`).
import type { ComponentType } from "react";
import type { Screen } from "@/src/utils/screens";
import { InitView } from "@/src/views/init/InitView";
import { lazyView } from "../lazyView";
import { ShortcutOverlay } from "../providers/ShortcutProvider";

export type View = { screen: Screen; Component: ComponentType | null; keepMounted: boolean };

const ScreensaverView = lazyView(() => import("@/src/views/screensaver/ScreensaverView").then((m) => m.ScreensaverView));
const TraitSelectionView = lazyView(() =>
  import("@/src/views/trait-selection/TraitSelectionView").then((m) => m.TraitSelectionView),
);
const ResultView = lazyView(() => import("@/src/views/result/ResultView").then((m) => m.ResultView));

export const screenTable: View[] = [
  { screen: "init", Component: InitView, keepMounted: false },
  { screen: "screensaver", Component: ScreensaverView, keepMounted: false },
  { screen: "trait-selection", Component: TraitSelectionView, keepMounted: true },
  { screen: "result", Component: ResultView, keepMounted: false },
];

/** Loads every view left out of the page's start, the attract screen first (it is the next shown). */
export function preloadLaterViews(): Promise<unknown> {
  const views: { preload: () => Promise<unknown> }[] = [ScreensaverView, TraitSelectionView, ResultView, ShortcutOverlay];
  return views.reduce<Promise<unknown>>((before, view) => before.then(() => view.preload()), Promise.resolve());
}
