// What the result screen shows, as plain functions: the layout of the current layout step.
import type { TemplateRoute } from "@/types/common";
import { getStoredLayout, type LayoutMap, type LayoutNode } from "@/src/utils/layoutNode";

/**
 * The entry node of the current step when it is a layout step: the stored layout of its key, its
 * key as path. A key the map lacks gives the path alone (an empty layout area).
 */
export function getResultLayout(layoutMap: LayoutMap | null | undefined, routeSteps: readonly TemplateRoute[] | undefined): LayoutNode | undefined {
  const step = routeSteps?.at(-1);
  if (step?.type !== "layout" || typeof step.key !== "number" || !Number.isFinite(step.key)) return undefined;
  const stored = getStoredLayout(layoutMap, step.key);
  return { ...(stored as LayoutNode | undefined), keyPath: String(step.key) };
}
