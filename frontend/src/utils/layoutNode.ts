// Result layouts as the engine draws them: a node is found by its key path (the layout keys from
// the entry node down, joined by "/"), and the caller's properties are laid over the stored entry.
import type {
  ICarouselLayout, IContainerLayout, IFlexLayout, IGridLayout, ILayout, IMediaLayout, ISelectedTraitLayout,
  ITabsLayout, ITextLayout, IToolLayout, ITraitLayout, LayoutItem, LayoutStyle, LayoutType, NumberedMap,
} from "@/types/common";

/** What the engine adds to a node's stored fields. */
export interface LayoutHelpers {
  /** The layout keys from the entry node down to this node, joined by "/". */
  keyPath: string;
  /** Videos inside the node play at once instead of showing their cover. */
  playVideo?: boolean;
  /** The trait group (a `traitMap` key) a trait node shows. */
  traitKey?: number;
  /** The position, in that group's value list, of the value a trait node shows. */
  valueIndex?: number;
}

type KindFields<T> = Omit<T, "type">;

/** Every field any kind of layout may carry, all optional: a node may be drawn from passed properties alone. */
export type LayoutFields = { type?: LayoutType } & Partial<
  KindFields<ICarouselLayout> & KindFields<IFlexLayout> & KindFields<IGridLayout> & KindFields<IMediaLayout> &
  KindFields<ISelectedTraitLayout> & KindFields<ITabsLayout> & KindFields<ITextLayout> & KindFields<IToolLayout> &
  KindFields<ITraitLayout>
> & Partial<Pick<LayoutItem, "basis" | "grow">>;

/** One node as `Layout` and the kinds' drawings receive it. */
export type LayoutNode = LayoutFields & LayoutHelpers;

export type LayoutMap = NumberedMap<ILayout>;

const containerKinds: ReadonlySet<string> = new Set<IContainerLayout["type"]>(["carousel", "flex", "grid", "tabs"]);

/** True for the kinds that hold child layouts. */
export const isContainerKind = (type: unknown): boolean => typeof type === "string" && containerKinds.has(type);

/** The last "/"-segment of a key path, read as a number (NaN when it is none). */
export function keyFromPath(keyPath: string): number {
  const segments = String(keyPath ?? "").split("/");
  const last = segments[segments.length - 1].trim();
  return last === "" ? NaN : Number(last);
}

/** The keys of a path, in order; segments that are no layout key are left out. */
export function keysOfPath(keyPath: string): number[] {
  return String(keyPath ?? "")
    .split("/")
    .map((segment) => (segment.trim() === "" ? NaN : Number(segment)))
    .filter(isLayoutKey);
}

/** A key that can name a stored layout: a whole number other than 0. */
export const isLayoutKey = (key: unknown): key is number => typeof key === "number" && Number.isInteger(key) && key !== 0;

/** The path of a child: the parent's path, "/" and the child's key. */
export const childKeyPath = (parentPath: string, key: number | string): string => `${parentPath}/${key}`;

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

/** The stored entry of a key; none for 0, a key that is not a whole number, or an entry that is no record. */
export function getStoredLayout(layoutMap: LayoutMap | null | undefined, key: unknown): ILayout | undefined {
  if (!isLayoutKey(key) || !isRecord(layoutMap)) return undefined;
  const entry = Object.hasOwn(layoutMap, String(key)) ? layoutMap[String(key)] : undefined;
  return isRecord(entry) ? entry : undefined;
}

/** The stored entries of a layout map as a list, in ascending key order; empty for no map. */
export function getLayouts(layoutMap: LayoutMap | null | undefined): ILayout[] {
  if (!isRecord(layoutMap)) return [];
  return Object.entries(layoutMap)
    .sort(([a], [b]) => Number(a) - Number(b))
    .map(([, layout]) => layout)
    .filter(isRecord) as ILayout[];
}

/** A style as the engine reads it: anything that is not a record counts as no style. */
export const styleOf = (style: unknown): LayoutStyle => (isRecord(style) ? (style as LayoutStyle) : {});

/** `under` overridden field by field by `over`; a field that `over` leaves undefined keeps `under`'s. */
export function mergeStyles(under: unknown, over: unknown): LayoutStyle {
  const merged: Record<string, unknown> = { ...styleOf(under) };
  for (const [field, value] of Object.entries(styleOf(over))) {
    if (value !== undefined) merged[field] = value;
  }
  return merged as LayoutStyle;
}

/**
 * The node drawn at `props.keyPath`: the stored entry of its last key overridden by the passed
 * properties, its style the stored style overridden field by field by the passed style. A path
 * whose key names no stored layout gives the passed properties alone.
 */
export function resolveNode(layoutMap: LayoutMap | null | undefined, props: LayoutNode): LayoutNode {
  const stored = getStoredLayout(layoutMap, keyFromPath(props.keyPath)) as LayoutFields | undefined;
  const passed: Record<string, unknown> = {};
  for (const [field, value] of Object.entries(props)) {
    if (value !== undefined) passed[field] = value;
  }
  return { ...stored, ...passed, style: mergeStyles(stored?.style, props.style) } as LayoutNode;
}

/**
 * True when drawing the layout `key` below `parentPath` would draw a container inside itself: the
 * key is already on the path and its stored entry holds children. Such a tree would never end;
 * a leaf that opens itself in its own dialog is fine, as each further dialog waits for a tap.
 */
export function refersBack(layoutMap: LayoutMap | null | undefined, parentPath: string, key: number): boolean {
  return keysOfPath(parentPath).includes(key) && isContainerKind(getStoredLayout(layoutMap, key)?.type);
}
