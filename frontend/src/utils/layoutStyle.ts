// How a node's stored style becomes its box: sizes, flex behaviour, background, border, padding.
// Sizes stay in design units here; the scaled primitives turn them into pixels.
import type { LayoutStyle, LayoutTitle, LayoutType } from "@/types/common";
import type { MediaWithUrl } from "@/src/types";
import { cssUrl } from "@/utils/css";
import { styleOf } from "./layoutNode";

/** The colour of every layout border. */
export const layoutBorderColor = "#85858566";

/** The gradient laid over a background image, so text on it stays readable. */
export const backgroundGradient = "linear-gradient(to bottom, rgba(0, 0, 0, 0.49), rgba(0, 0, 0, 0.90))";

/** The blur of a node's `background.blur`, in pixels at every scale. */
export const backgroundBlur = "blur(40px)";

const isFiniteNumber = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value);

/** A stored size: a number is design units, a text is a CSS length used as it is. */
const sizeOf = (value: unknown): number | string | undefined =>
  isFiniteNumber(value) || (typeof value === "string" && value !== "") ? value : undefined;

/** A design-unit length that draws something: a positive number. */
const positive = (value: unknown): number | undefined => (isFiniteNumber(value) && value > 0 ? value : undefined);

/** The box props of a node, in design units for the scaled primitives (`h`, `w`, radius, border). */
export interface LayoutBoxStyle {
  h?: number | string;
  w?: number | string;
  maxH: "100%";
  maxW: "100%";
  flexGrow?: number;
  flexShrink: number;
  flexBasis?: number | string;
  borderRadius?: number;
  borderWidth?: number;
  borderStyle?: "solid";
  borderColor?: string;
}

/** The box of a node from its style and kind. */
export function getLayoutBoxStyle(style: unknown, type: LayoutType | undefined): LayoutBoxStyle {
  const s = styleOf(style);
  const basis = sizeOf(s.basis);
  const box: LayoutBoxStyle = {
    maxH: "100%",
    maxW: "100%",
    // A box with a basis, and media (which keep their proportions), hold their size by default.
    flexShrink: isFiniteNumber(s.shrink) ? s.shrink : basis !== undefined || type === "media" ? 0 : 1,
  };
  const h = sizeOf(s.height);
  const w = sizeOf(s.width);
  if (h !== undefined) box.h = h;
  if (w !== undefined) box.w = w;
  if (isFiniteNumber(s.grow)) box.flexGrow = s.grow;
  if (basis !== undefined) box.flexBasis = basis;
  const radius = positive(s.borderRadius);
  if (radius !== undefined) box.borderRadius = radius;
  const border = positive(s.borderWidth);
  if (border !== undefined) Object.assign(box, { borderWidth: border, borderStyle: "solid", borderColor: layoutBorderColor });
  return box;
}

/** The background colour of a node: "panel" names the glass panel's colour, any other text is a CSS colour. */
export function getBackgroundColor(style: unknown, panelColor: string): string | undefined {
  const color = styleOf(style).background?.color;
  if (typeof color !== "string" || color === "") return undefined;
  return color === "panel" ? panelColor : color;
}

/** The image behind a node: its `background.mediaId` among the template's media, when that has an address. */
export function getBackgroundImage(style: unknown, media: readonly MediaWithUrl[] | undefined): string | undefined {
  const id = styleOf(style).background?.mediaId;
  if (!id) return undefined;
  const url = media?.find((m) => m?.id === id)?.url;
  return url ? cssUrl(url) : undefined;
}

export const hasBackgroundBlur = (style: unknown): boolean => styleOf(style).background?.blur === true;

/** True when a node shows a title row: its title has a text in the kiosk's language. */
export function hasTitleText(title: LayoutTitle | null | undefined): boolean {
  const text = title?.text?.en;
  return typeof text === "string" && text !== "";
}

export interface PaddingSides {
  pt?: number;
  pr?: number;
  pb?: number;
  pl?: number;
}

/**
 * The padding of a node's title block (`isTitle`) or of its kind's drawing, in design units, from
 * its style's `padding` list: 1 number for all sides, 2 for top and bottom then left and right, 3 for
 * top, left and right, bottom, 4 or more for top, right, bottom, left. Under a title the two parts
 * share one frame: the title block has no bottom padding and the body no top padding.
 */
export function parsePadding(
  node: { style?: LayoutStyle | null; title?: LayoutTitle | null },
  isTitle = false,
): PaddingSides {
  const list = styleOf(node?.style).padding;
  if (!Array.isArray(list) || list.length === 0) return {};
  const [a, b, c, d] = list.slice(0, 4).map((n) => (isFiniteNumber(n) ? n : 0));
  const sides: Required<PaddingSides> =
    list.length === 1 ? { pt: a, pr: a, pb: a, pl: a }
    : list.length === 2 ? { pt: a, pr: b, pb: a, pl: b }
    : list.length === 3 ? { pt: a, pr: b, pb: c, pl: b }
    : { pt: a, pr: b, pb: c, pl: d };
  if (hasTitleText(node.title)) {
    if (isTitle) sides.pb = 0;
    else sides.pt = 0;
  }
  return sides;
}
