// The screens the host can show, in drawing order. A screen whose view isn't part of this build
// shows only the page's background.
import type { ComponentType } from "react";
import type { Screen } from "@/src/utils/screens";
import { InitView } from "@/src/views/init/InitView";
import { ResultView } from "@/src/views/result/ResultView";
import { ScreensaverView } from "@/src/views/screensaver/ScreensaverView";
import { TraitSelectionView } from "@/src/views/trait-selection/TraitSelectionView";

export type View = { screen: Screen; Component: ComponentType | null; keepMounted: boolean };

export const screenTable: View[] = [
  { screen: "init", Component: InitView, keepMounted: false },
  { screen: "screensaver", Component: ScreensaverView, keepMounted: false },
  { screen: "trait-selection", Component: TraitSelectionView, keepMounted: true },
  { screen: "result", Component: ResultView, keepMounted: false },
];
