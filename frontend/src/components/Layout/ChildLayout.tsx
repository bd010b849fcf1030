// Containers, tabs, carousels and action dialogs draw other layouts inside them, and `Layout` draws
// them: the drawing is recursive. The recursion is closed here at run time, through the context that
// `Layout` provides, so that the modules don't import each other in a circle.
import { createContext, useContext, type ComponentType } from "react";
import type { LayoutNode } from "@/src/utils/layoutNode";

export const ChildLayoutContext = createContext<ComponentType<LayoutNode> | null>(null);

/** Draws a node inside another one, with the `Layout` that drew the outer one. */
export function ChildLayout(props: LayoutNode) {
  const Draw = useContext(ChildLayoutContext);
  return Draw ? <Draw {...props} /> : null;
}
