// How the question screen is drawn, as plain functions: panel targets, grid sizes, the A-Z
// scroller's target, frequent selections, texts of the progress panel and background layers.
// No React here; the components of this folder call these.
import upperCase from "lodash-es/upperCase";
import type { IFacility, ITemplate, SessionTrait, TraitValue } from "@/types/common";
import type { SelectionCount } from "@/src/utils/selectionCounts";
import {
  getTitleText, getTraitValues, isValueSelected, makeAnswer, type StepPosition, type TraitWithValues,
} from "@/src/utils/traits";

// ---- Sliding panels ----

export interface PanelTarget {
  /** Percent of the panel's own width and height. */
  x: string;
  y: string;
  scale: number;
  opacity: number;
  zIndex?: number;
}

export const panelTargets: Record<StepPosition, PanelTarget> = {
  complete: { x: "-80%", y: "15%", scale: 0.5, opacity: 0 },
  current: { x: "0%", y: "0%", scale: 1, opacity: 1, zIndex: 0 },
  pending: { x: "150%", y: "20%", scale: 1, opacity: 0 },
};

/** Seconds of a panel's slide and of the other moves of the screen. */
export const SLIDE_SECONDS = 0.5;

// ---- Answer grid ----

export interface GridCounts {
  columns: number;
  /** The rows the height formula counts; more than 15 values wrap into further rows of 5. */
  rows: number;
}

export function gridCounts(count: number): GridCounts {
  if (count <= 4) return { columns: Math.max(count, 1), rows: 1 };
  if (count <= 6) return { columns: 3, rows: 2 };
  if (count <= 8) return { columns: 4, rows: 2 };
  if (count <= 12) return { columns: 4, rows: 3 };
  return { columns: 5, rows: 3 };
}

export interface GridSizes {
  fontSize: number;
  iconSize: number;
}

export function getSizes(count: number): GridSizes {
  if (count <= 4) return { fontSize: 28 - 2 * Math.max(count, 1), iconSize: 64 };
  if (count <= 6) return { fontSize: 22, iconSize: 48 };
  if (count <= 8) return { fontSize: 19, iconSize: 40 };
  if (count <= 12) return { fontSize: 18, iconSize: 32 };
  return { fontSize: 16, iconSize: 28 };
}

/** The grid's height, a share of the panel's. */
export const getGridHeight = (rows: number): string => `${5 * rows + 60}%`;

/** A value's text size in the grid: its own `size` wins over the table's. */
export const getValueFontSize = (value: TraitValue, sizes: GridSizes): number =>
  typeof value.size === "number" && value.size > 0 ? value.size : sizes.fontSize;

// ---- Answer list ----

/** Height of one list row, in design units. */
export const listItemHeight = 30;

export const ALPHABET = Array.from({ length: 26 }, (_, i) => String.fromCharCode(65 + i));

/**
 * Where a press on a letter scrolls the list, in pixels from the top: "A" to the top; any other
 * letter to the first value starting with it, or, when there is none, one row above the first
 * value of a later letter ("Z" always takes the last value). Nothing when no value is found.
 */
export function getAlphaScrollTop(
  titles: readonly (string | undefined)[], letter: string, topBlockHeight: number, scale: number,
): number | undefined {
  if (letter === "A") return 0;
  let skipped = false;
  let index = ALPHABET.indexOf(letter);
  if (index < 0) return undefined;
  for (let tries = 0; tries < 26 && index < 26; tries++, index++) {
    const current = ALPHABET[index];
    const found = current === "Z" ? titles.length - 1 : titles.findIndex((title) => !!title && title.startsWith(current));
    if (found >= 0) return topBlockHeight + (skipped ? found - 1 : found) * listItemHeight * scale;
    skipped = true;
  }
  return undefined;
}

/** The pixel height of each letter of the A-Z column. */
export const getLetterHeight = (columnHeight: number): number => Math.max(columnHeight / 26 - 2, 0);

/** The most chosen answers of the group's values, most counted first (ties keep their order), at most 5. */
export function getFrequentSelections(counts: readonly SelectionCount[], group: TraitWithValues): SelectionCount[] {
  const records = getTraitValues(group).map((value) => makeAnswer(group, value));
  return counts
    .filter((count) => records.some((record) => record.groupTitle === count.groupTitle && record.title === count.title))
    .map((count, order) => ({ count, order }))
    .sort((a, b) => b.count.count - a.count.count || a.order - b.order)
    .slice(0, 5)
    .map(({ count }) => count);
}

/** The value a frequent-selection row shows: the first with the counted title. */
export const getCountedValue = (group: TraitWithValues, count: SessionTrait): TraitValue | undefined =>
  getTraitValues(group).find((value) => getTitleText(value.title) === count.title);

/** A frequent-selection row's selected mark: an answer of the same title. */
export const isTitleSelected = (title: string | undefined, answers: readonly SessionTrait[]): boolean =>
  title !== undefined && answers.some((answer) => answer.title === title);

// ---- Texts ----

/** The help line under a question's title. */
export function getHelpText(group: TraitWithValues): string {
  return getTitleText(group.helpText) || `Select the option${group.isMulti ? "(s)" : ""} that best describes you`;
}

/** A question's title: `titleDisplay` when it has one, else `title`. */
export const getQuestionTitle = (group: TraitWithValues): string =>
  (group.titleDisplay ? getTitleText(group.titleDisplay) : getTitleText(group.title)) ?? "";

/** The caption of an answered question in the progress panel. */
export function getProgressCaption(group: TraitWithValues): string {
  const words = upperCase(getTitleText(group.title) ?? "");
  return group.isMulti ? `MY ${words}S ARE:` : `MY ${words} IS`;
}

export function getProgressHeader(facility: Partial<IFacility> | undefined, template: Partial<ITemplate> | undefined): string {
  return facility?.companyName || getTitleText(template?.welcome?.title) || "Welcome!";
}

export function getGreetingLine(template: Partial<ITemplate> | undefined): string {
  return getTitleText(template?.welcome?.subtitle) || "Please continue to customize your experience.";
}

/** The values of a group that count as chosen by these answers, in value order. */
export const getSelectedValues = (group: TraitWithValues, answers: readonly SessionTrait[]): TraitValue[] =>
  getTraitValues(group).filter((value) => isValueSelected(value, answers));

/** The illustration of a single-choice entry: the chosen value's, else the group's, else "stack". */
export const getEntryIcon = (group: TraitWithValues, chosen: TraitValue | undefined): string =>
  chosen?.icon || group.icon || "stack";

// ---- Background layers ----

export type LayerRole = "active" | "last" | "hidden";

export interface BackgroundLayer {
  /** The media id; the default layer has none. */
  id?: string;
  url?: string;
}

/**
 * A background layer's role: active when it is the current background (the default layer when
 * there is none), last active when it shows the remembered picture (the default layer when none is
 * remembered), else hidden.
 */
export function getLayerRole(layer: BackgroundLayer, currentId: string | undefined, rememberedUrl: string | undefined): LayerRole {
  const isDefault = layer.id === undefined;
  if (isDefault ? currentId === undefined : layer.id === currentId) return "active";
  if (isDefault ? rememberedUrl === undefined : layer.url === rememberedUrl) return "last";
  return "hidden";
}

export const layerStyle: Record<LayerRole, { opacity: number; zIndex: number }> = {
  active: { opacity: 1, zIndex: 0 },
  last: { opacity: 1, zIndex: -1 },
  hidden: { opacity: 0, zIndex: -2 },
};
