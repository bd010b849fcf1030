// A container's item list as child nodes: stored layouts by key, and trait-group items expanded
// into one trait card per value the visitor chose. Also the answered groups that layouts read.
import type { LayoutItem, RequiredTrait, SessionTrait, TraitValue } from "@/types/common";
import {
  getTitleText, getTraitValues, isValueSelected, makeAnswer, type TraitMap, type TraitWithSelections,
  type TraitWithValues,
} from "./traits";
import {
  childKeyPath, getStoredLayout, mergeStyles, refersBack, styleOf, type LayoutMap, type LayoutNode,
} from "./layoutNode";

export interface ItemSources {
  layoutMap: LayoutMap | null | undefined;
  traitMap: TraitMap;
  answered: readonly TraitWithSelections[];
}

/** Why an item gave no child, when that deserves a console line. */
export type SkippedItem =
  | { reason: "invalid"; item: unknown }
  | { reason: "repeated"; item: LayoutItem; keyPath: string };

export interface ExpandedItems {
  children: LayoutNode[];
  skipped: SkippedItem[];
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

const isKey = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value);

/**
 * One required trait passes when the visitor selected the value at `valueIndex` of the group
 * answered at step `key`; an answered group without that value selected does not pass.
 */
function passesRequiredTrait(entry: RequiredTrait, answered: readonly TraitWithSelections[]): boolean {
  if (!isRecord(entry) || !isKey(entry.key) || !isKey(entry.valueIndex)) return false;
  const group = answered.find((candidate) => candidate.step?.key === entry.key);
  const value = getTraitValues(group)[entry.valueIndex];
  return !!group && !!value && isValueSelected(value, group.selected ?? []);
}

/** An item with `requiredTrait` stays when at least one entry passes (so an empty list drops it). */
export function passesRequiredTraits(required: unknown, answered: readonly TraitWithSelections[]): boolean {
  if (required === undefined || required === null) return true;
  if (!Array.isArray(required)) return false;
  return required.some((entry) => passesRequiredTrait(entry as RequiredTrait, answered));
}

/** The value an answer names: by `traitId` when it has one, else by the value's title text. */
function findAnsweredValue(values: readonly TraitValue[], answer: SessionTrait): number {
  if (answer?.traitId) return values.findIndex((value) => value.id === answer.traitId);
  return values.findIndex((value) => getTitleText(value.title) !== undefined && getTitleText(value.title) === answer?.title);
}

/** The item's own fields, without the list key that only names its stored layout. */
function itemFields(item: LayoutItem): Omit<LayoutItem, "key"> {
  const { key: _key, ...fields } = item;
  return fields;
}

/** One trait card per chosen value of the item's group, in the order the visitor chose them. */
function traitCards(item: LayoutItem, parentPath: string, { traitMap, answered }: ItemSources): LayoutNode[] {
  const groupKey = item.traitGroupKey!;
  const group = traitMap.get(groupKey);
  const title = getTitleText(group?.title);
  if (!group || title === undefined) return [];
  const answers = answered.find((candidate) => getTitleText(candidate.title) === title);
  if (!answers) return [];
  const values = getTraitValues(group);
  return (answers.selected ?? []).map((answer, i) => {
    const valueIndex = findAnsweredValue(values, answer);
    const value = valueIndex >= 0 ? values[valueIndex] : undefined;
    const card: LayoutNode = {
      ...itemFields(item),
      type: "trait",
      // A segment that is no layout key: the card is drawn from these properties alone.
      keyPath: childKeyPath(parentPath, `trait-${groupKey}-${i}`),
      style: { ...styleOf(item.style), background: value?.media ? { mediaId: value.media } : { color: "panel" } },
      traitKey: groupKey,
    };
    if (value) card.valueIndex = valueIndex;
    if (value?.title) card.title = { text: value.title, icon: value.icon, iconFill: "primary" };
    return card;
  });
}

/**
 * The child nodes of a container at `parentPath`, in item order. A stored layout's own style wins
 * over the item's (the container's defaults). A container that already stands on the path is not
 * drawn inside itself again.
 */
export function expandLayoutItems(items: unknown, parentPath: string, sources: ItemSources): ExpandedItems {
  const children: LayoutNode[] = [];
  const skipped: SkippedItem[] = [];
  if (!Array.isArray(items)) return { children, skipped };
  for (const item of items as unknown[]) {
    if (isRecord(item) && isKey(item.traitGroupKey)) {
      children.push(...traitCards(item as LayoutItem, parentPath, sources));
    } else if (isRecord(item) && isKey(item.key)) {
      const layoutItem = item as LayoutItem;
      if (!passesRequiredTraits(layoutItem.requiredTrait, sources.answered)) continue;
      const stored = getStoredLayout(sources.layoutMap, layoutItem.key);
      if (!stored) continue;
      const keyPath = childKeyPath(parentPath, layoutItem.key!);
      if (refersBack(sources.layoutMap, parentPath, layoutItem.key!)) {
        skipped.push({ reason: "repeated", item: layoutItem, keyPath });
        continue;
      }
      children.push({
        ...(stored as LayoutNode),
        ...itemFields(layoutItem),
        keyPath,
        style: mergeStyles(layoutItem.style, stored.style),
      });
    } else {
      skipped.push({ reason: "invalid", item });
    }
  }
  return { children, skipped };
}

/** Every group of the trait map, in key order, with all of its values chosen. */
export function getAllValuesAnswered(traitMap: TraitMap): TraitWithSelections[] {
  return [...traitMap.entries()]
    .sort(([a], [b]) => a - b)
    .map(([key, group]: [number, TraitWithValues]) => ({
      ...group,
      selected: getTraitValues(group).map((value) => makeAnswer(group, value)),
      step: { key, type: "trait" },
    }));
}

/**
 * The answered groups a component keeps: a fresh list replaces the kept one only when it is
 * longer, so a screen fading out after Back (one step fewer) keeps what it showed.
 */
export const keepLongest = <T>(fresh: readonly T[], kept: readonly T[]): readonly T[] =>
  fresh.length > kept.length ? fresh : kept;

/** The answered groups to show: every group with all its values when none was answered (a routing that starts at a layout). */
export function orAllValuesAnswered(answered: readonly TraitWithSelections[], traitMap: TraitMap): TraitWithSelections[] {
  return answered.length > 0 ? [...answered] : getAllValuesAnswered(traitMap);
}
