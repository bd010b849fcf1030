// The drawing of each layout kind, by `type`. `LayoutSwitch` draws a node's body with the entry of
// its kind; a kind without an entry (tool, any unknown value) draws nothing, so its box stays empty.
// Kind components are declared as functions (`export function TextLayout`), not constants: this
// table and the container kinds import one another through `Layout`.
import type { ComponentType } from "react";
import type { LayoutType } from "@/types/common";
import type { LayoutNode } from "@/src/utils/layoutNode";
import { CarouselLayout } from "./kinds/CarouselLayout";
import { FlexLayout } from "./kinds/FlexLayout";
import { GreetingLayout } from "./kinds/GreetingLayout";
import { GridLayout } from "./kinds/GridLayout";
import { MediaLayout } from "./kinds/MediaLayout";
import { SelectedTraitLayout } from "./kinds/SelectedTraitLayout";
import { TabsLayout } from "./kinds/TabsLayout";
import { TextLayout } from "./kinds/TextLayout";
import { TraitLayout } from "./kinds/TraitLayout";

/** A kind's drawing: it receives every property of the resolved node. */
export type LayoutKind = ComponentType<LayoutNode>;

export type LayoutKindTable = Partial<Record<Exclude<LayoutType, "tool">, LayoutKind>>;

export const layoutKinds: LayoutKindTable = {
  carousel: CarouselLayout,
  flex: FlexLayout,
  greeting: GreetingLayout,
  grid: GridLayout,
  media: MediaLayout,
  "selected-traits": SelectedTraitLayout,
  tabs: TabsLayout,
  text: TextLayout,
  trait: TraitLayout,
};
