// The rules of the layout kinds' drawings as plain functions: the defaults each container mixes
// into its items, the flex grow, text alignment, the selected-traits caption, tab captions.
import upperCase from "lodash-es/upperCase";
import type { LayoutItem, LayoutStyle, MultiLanguageString } from "@/types/common";
import type { LayoutNode } from "./layoutNode";
import { styleOf } from "./layoutNode";

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

/** The container's items, each with its style replaced by the container's defaults for it. */
export function withItemStyles(items: unknown, styleFor: (item: LayoutItem) => LayoutStyle): unknown[] {
  if (!Array.isArray(items)) return [];
  return items.map((item) => (isRecord(item) ? { ...item, style: styleFor(item as LayoutItem) } : item));
}

const defined = (style: Record<string, unknown>): LayoutStyle =>
  Object.fromEntries(Object.entries(style).filter(([, value]) => value !== undefined)) as LayoutStyle;

/** Carousel pages: padded, growing, square. */
export const carouselItemStyle = (): LayoutStyle => ({ padding: [40], grow: 1, borderRadius: 0 });

/** Flex children: the item's own basis and grow; they keep their size in a scrolling row or column. */
export const flexItemStyle = (scroll: boolean | undefined) => (item: LayoutItem): LayoutStyle =>
  defined({ basis: item.basis, grow: item.grow, shrink: scroll ? 0 : undefined });

/** Grid cells: growing, `itemHeight` high. */
export const gridItemStyle = (itemHeight: number | undefined) => (): LayoutStyle =>
  defined({ grow: 1, height: itemHeight });

/** Tab panels: growing. */
export const tabsItemStyle = (): LayoutStyle => ({ grow: 1 });

const nonZero = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value) && value !== 0;

/** The grow of a flex box: its own style's, else that of the last item with a non-zero grow, else 0. */
export function getFlexGrow(style: unknown, items: unknown): number {
  const own = styleOf(style).grow;
  if (typeof own === "number" && Number.isFinite(own)) return own;
  const list = Array.isArray(items) ? items : [];
  for (let i = list.length - 1; i >= 0; i--) {
    const grow = isRecord(list[i]) ? (list[i] as LayoutItem).grow : undefined;
    if (nonZero(grow)) return grow;
  }
  return 0;
}

/** Cross-axis alignment of a text's box from its `align`. */
export function parseAlign(align: unknown): "flex-start" | "center" | "flex-end" | "stretch" {
  if (align === "left") return "flex-start";
  if (align === "center") return "center";
  if (align === "right") return "flex-end";
  return "stretch";
}

/** Main-axis alignment of a text's box from its `justify`. */
export function parseJustify(justify: unknown): "flex-start" | "center" | "flex-end" {
  if (justify === "center") return "center";
  if (justify === "bottom") return "flex-end";
  return "flex-start";
}

/** Text alignment inside a text's box: left, center or right; anything else reads as left. */
export const textAlignOf = (align: unknown): "left" | "center" | "right" =>
  align === "center" || align === "right" ? align : "left";

/**
 * The caption of a selected-traits node: its own `groupTitle` text, else "MY … IS" for a
 * single-choice group and "MY … S ARE" for a multi-choice one, the group title upper-cased word by word.
 */
export function getSelectedTraitCaption(groupTitle: string | undefined, traitTitle: string | undefined, isMulti: boolean | undefined): string {
  if (groupTitle) return groupTitle;
  const words = upperCase(traitTitle ?? "");
  return isMulti ? `MY ${words}S ARE` : `MY ${words} IS`;
}

/** A tab's caption: the child's `tabTitle`, else its title text, placeholders filled. */
export function getTabCaption(child: Pick<LayoutNode, "tabTitle" | "title">, parse: (text: MultiLanguageString | undefined) => string): string {
  return child.tabTitle?.en ? parse(child.tabTitle) : parse(child.title?.text);
}
