// Trait utilities: the rules of a visitor's walk through the questions, as plain functions over
// plain data (template documents, route steps, answers). No React here; the hooks in
// src/components/trait-selection/ read the session and the configuration and call these.
//
// Exported API
//   Groups       getFilledTraitMap, getTrait, getStepGroup, getTraitValues, getTraitsByControl,
//                getTitleText, isSelectGroup, makeAnswer
//   Matching     isValueSelected (an answer's value), isAnswerOfGroup (an answer's question),
//                isRecordedAnswerOfGroup (answers of completed steps), getFirstSelectedValue,
//                getPanelAnswers
//   Walk         getTraitsWithSelections, getRemainingRouting, getRouteForValue, getNextRoute
//   Next, Back   planNext, isNextDisabled, dropLastStep, goBackToStep
//   Answers      toggleAnswer, toggleAllAnswers, writeBackAnswers, selectValue, selectAllValues,
//                getSelectAllState
//   Panels       makeTraitPanels, getSelectPanelState
//   Drop-downs   makeSelectGroups, getInputTraitTitle, getAnswerOptions, chooseAnswer,
//                getLeadOptions, getShownLeadValue, getLeadFieldValue, makeLeadUpdate,
//                shouldJoinSelectPanel
//   Backgrounds  getDefaultBackground, getAllBackgrounds, getCurrentBackgrounds
//   Layout step  isMissingLayoutStep
//
// Which answer counts for what (each rule has one function; keep them apart):
//   - a value (selected marks, Next enabling, Next's route): `isValueSelected`, by `traitId`,
//     else by title text;
//   - a question (a panel's share of the working selections, write-back, "Select all",
//     backgrounds, the drop-down run): `isAnswerOfGroup`, the group's title and one of its values;
//   - the answers listed for completed steps: `isRecordedAnswerOfGroup`, group title and value title.
// Only route steps of type "trait" are looked up in the trait map: trait keys and layout keys are
// separate numberings.
import isEqual from "lodash-es/isEqual";
import startCase from "lodash-es/startCase";
import {
  helperLeadProperties,
  type DraftSession, type ITrait, type Lead, type MultiLanguage, type SessionTrait, type TemplateRoute,
  type TemplateRouting, type TraitValue,
} from "@/types/common";
import type { MediaWithUrl, TemplateDocs } from "@/src/types";
import { getLanguageValue, makeSelection } from "./session";

/** A trait group of the template: its document with the template's overrides laid over it. */
export type TraitWithValues = Partial<ITrait>;

/** Filled groups by their trait map key, in ascending key order. */
export type TraitMap = ReadonlyMap<number, TraitWithValues>;

/** A group of a completed step with its recorded answers and the step that showed it. */
export type TraitWithSelections = TraitWithValues & { selected: SessionTrait[]; step: TemplateRoute };

/** Where a question panel stands. */
export type StepPosition = "complete" | "current" | "pending";

/** One question panel. */
export interface IFormStep {
  key: number;
  group: TraitWithValues;
  position: StepPosition;
}

type Docs = TemplateDocs | null | undefined;

// ---- Groups ----

/** The title text (the `en` entry) of a multi-language text. */
export const getTitleText = (text?: MultiLanguage<string> | null): string | undefined => getLanguageValue(text);

const hasOwn = (record: object | null | undefined, key: string): boolean =>
  !!record && typeof record === "object" && Object.prototype.hasOwnProperty.call(record, key);

const filledMaps = new WeakMap<TemplateDocs, TraitMap>();

/**
 * Every entry of the template's `traitMap`, the trait document of the same id with the entry's
 * fields laid over it, keyed by number in ascending order. An entry whose document is missing keeps
 * only its own fields. The same documents always give the same map.
 */
export function getFilledTraitMap(templateDocs: Docs): TraitMap {
  if (!templateDocs) return new Map();
  const known = filledMaps.get(templateDocs);
  if (known) return known;
  const wrappers = templateDocs.template?.traitMap ?? {};
  const documents = Array.isArray(templateDocs.traits) ? templateDocs.traits : [];
  const entries = Object.keys(wrappers)
    .map((key) => [Number(key), wrappers[key]] as const)
    .filter(([key, wrapper]) => Number.isFinite(key) && !!wrapper && typeof wrapper === "object")
    .sort(([a], [b]) => a - b)
    .map(([key, wrapper]): [number, TraitWithValues] => {
      const document = wrapper.id ? documents.find((doc) => doc?.id === wrapper.id) : undefined;
      return [key, { ...document, ...wrapper }];
    });
  const map: TraitMap = new Map(entries);
  filledMaps.set(templateDocs, map);
  return map;
}

/** Nothing without a key; else the filled group at that key, or an empty group when there is none. */
export function getTrait(templateDocs: Docs, key?: number | null): TraitWithValues | undefined {
  if (key === undefined || key === null) return undefined;
  return getFilledTraitMap(templateDocs).get(key) ?? {};
}

/** The group a route step shows: only trait steps have one. */
export function getStepGroup(map: TraitMap, step: TemplateRoute | undefined): TraitWithValues | undefined {
  return step?.type === "trait" ? map.get(step.key) : undefined;
}

/** A group's values; a group without them (its document is missing) has none. */
export function getTraitValues(group: TraitWithValues | undefined): TraitValue[] {
  const values = group?.values;
  return Array.isArray(values) ? values.filter((value) => !!value && typeof value === "object") : [];
}

/** The values of every group whose `control` is `control`, in group order. */
export function getTraitsByControl(control: string, groups: Iterable<TraitWithValues>): TraitValue[] {
  return [...groups].filter((group) => group.control === control).flatMap((group) => getTraitValues(group));
}

export const isSelectGroup = (group: TraitWithValues | undefined): boolean => group?.displayType === "select";

/** The answer record of one value of a group. */
export const makeAnswer = (group: TraitWithValues, value: TraitValue): SessionTrait =>
  makeSelection(value, group.title, getLanguageValue);

const sameAnswer = (a: SessionTrait, b: SessionTrait) =>
  a.groupTitle === b.groupTitle && a.traitId === b.traitId && a.title === b.title;

// ---- Matching ----

function countsForValue(answer: SessionTrait, value: TraitValue): boolean {
  if (answer.traitId) return answer.traitId === value.id;
  const title = getTitleText(value.title);
  return title !== undefined && answer.title === title;
}

/** An answer counts for a value by its `traitId`; an answer without one by the value's title text. */
export function isValueSelected(value: TraitValue, answers: readonly SessionTrait[]): boolean {
  return answers.some((answer) => countsForValue(answer, value));
}

/** The answer belongs to this question: the group's title, and one of the group's values. */
export function isAnswerOfGroup(answer: SessionTrait, group: TraitWithValues): boolean {
  const groupTitle = getTitleText(group.title);
  return groupTitle !== undefined && answer.groupTitle === groupTitle &&
    getTraitValues(group).some((value) => countsForValue(answer, value));
}

/** The answers listed for a completed step: the group's title and the title text of one of its values. */
export function isRecordedAnswerOfGroup(answer: SessionTrait, group: TraitWithValues): boolean {
  const groupTitle = getTitleText(group.title);
  return groupTitle !== undefined && answer.groupTitle === groupTitle &&
    getTraitValues(group).some((value) => {
      const title = getTitleText(value.title);
      return title !== undefined && title === answer.title;
    });
}

/** The first value of the group, in value order, that an answer counts for. */
export function getFirstSelectedValue(group: TraitWithValues | undefined, answers: readonly SessionTrait[]): TraitValue | undefined {
  return getTraitValues(group).find((value) => isValueSelected(value, answers));
}

/** A question panel's share of the working selections. */
export function getPanelAnswers(group: TraitWithValues, selections: readonly SessionTrait[]): SessionTrait[] {
  return selections.filter((answer) => isAnswerOfGroup(answer, group));
}

// ---- The walk ----

/** The route a value takes from a node: its first value route, else the node's default. */
export function getRouteForValue(node: TemplateRouting, value: TraitValue | undefined): TemplateRouting | undefined {
  const id = value?.id;
  const match = id
    ? (Array.isArray(node.valueRoutes) ? node.valueRoutes : []).find(
      (route) => Array.isArray(route?.fromIds) && route.fromIds.includes(id),
    )
    : undefined;
  return match?.to || node.default || undefined;
}

/**
 * The route a question takes from its node: that of the first selected value in the group's value
 * order (with several answers only that one steers), else the node's default.
 */
export function getNextRoute(
  node: TemplateRouting, group: TraitWithValues | undefined, answers: readonly SessionTrait[],
): TemplateRouting | undefined {
  return getRouteForValue(node, getFirstSelectedValue(group, answers));
}

const completedSteps = (routeSteps: readonly TemplateRoute[]) => routeSteps.slice(0, -1);

/**
 * One entry per completed trait step (every step but the last) whose group exists, in route order,
 * with the recorded answers of that group. With `onlyShowActive`, while the current step is a
 * drop-down question, the drop-down steps just before it are left out (they stand in its panel).
 */
export function getTraitsWithSelections(
  templateDocs: Docs, routeSteps: readonly TemplateRoute[], answers: readonly SessionTrait[] = [], onlyShowActive = false,
): TraitWithSelections[] {
  const map = getFilledTraitMap(templateDocs);
  let steps = completedSteps(routeSteps);
  if (onlyShowActive && isSelectGroup(getStepGroup(map, routeSteps.at(-1)))) {
    let start = steps.length;
    while (start > 0 && isSelectGroup(getStepGroup(map, steps[start - 1]))) start--;
    steps = steps.slice(0, start);
  }
  return steps.flatMap((step) => {
    const group = getStepGroup(map, step);
    if (!group) return [];
    return [{ ...group, selected: answers.filter((answer) => isRecordedAnswerOfGroup(answer, group)), step }];
  });
}

/**
 * The routing node of the current step: walk from the root over the completed trait steps, each
 * taking the route Next took there. Nothing when the walk ends before the current step.
 */
export function getRemainingRouting(
  templateDocs: Docs, routeSteps: readonly TemplateRoute[], answers: readonly SessionTrait[] = [],
): TemplateRouting | undefined {
  let node = templateDocs?.template?.routing;
  if (!node) return undefined;
  const map = getFilledTraitMap(templateDocs);
  for (const step of completedSteps(routeSteps)) {
    if (step.type !== "trait") continue;
    const group = map.get(step.key);
    const selected = group ? answers.filter((answer) => isRecordedAnswerOfGroup(answer, group)) : [];
    node = getNextRoute(node, group, selected);
    if (!node) return undefined;
  }
  return node;
}

/** A route step as it is pushed: its key and type only. */
const toStep = (route: TemplateRoute): TemplateRoute => ({ key: route.key, type: route.type });

// ---- Next, Back and going back ----

export interface NextInputs {
  templateDocs: Docs;
  routeSteps: readonly TemplateRoute[];
  /** The session's committed answers. */
  traits?: readonly SessionTrait[];
  /** The question screen's working selections. */
  selections: readonly SessionTrait[];
}

export type NextPlan =
  /** The walk ends before the current step: nothing at all happens. */
  | { kind: "stay" }
  /** No route from the current node: the answers are committed, the visitor stays. */
  | { kind: "no-route"; commit?: SessionTrait[] }
  | { kind: "push"; commit?: SessionTrait[]; routeSteps: TemplateRoute[] };

/** What Next does: whether to commit the working selections, and the step it adds. */
export function planNext({ templateDocs, routeSteps, traits = [], selections }: NextInputs): NextPlan {
  if (routeSteps.length === 0) return { kind: "stay" };
  const node = getRemainingRouting(templateDocs, routeSteps, traits);
  if (!node) return { kind: "stay" };
  const commit = isEqual(selections, traits) ? undefined : [...selections];
  const group = getStepGroup(getFilledTraitMap(templateDocs), routeSteps.at(-1));
  const route = getNextRoute(node, group, selections);
  if (!route) return { kind: "no-route", commit };
  return { kind: "push", commit, routeSteps: [...routeSteps, toStep(route)] };
}

/** A lead field's value: the lead's own property, else the one under `custom`. */
export function getLeadFieldValue(lead: Partial<Lead> | null | undefined, field: string): unknown {
  if (!lead) return undefined;
  const own = hasOwn(lead, field) ? (lead as Record<string, unknown>)[field] : undefined;
  if (own !== undefined && own !== null) return own;
  return hasOwn(lead.custom, field) ? lead.custom![field] : undefined;
}

/**
 * Next is enabled on a trait step when the group's lead field holds a value, or when a value of
 * the group is selected in the working selections.
 */
export function isNextDisabled(
  templateDocs: Docs, routeSteps: readonly TemplateRoute[], session: DraftSession | null | undefined,
  selections: readonly SessionTrait[],
): boolean {
  const group = getStepGroup(getFilledTraitMap(templateDocs), routeSteps.at(-1));
  if (!group) return true;
  if (group.leadField && session?.lead) {
    const value = getLeadFieldValue(session.lead, group.leadField);
    if (value !== undefined && value !== null) return false;
  }
  return !getTraitValues(group).some((value) => isValueSelected(value, selections));
}

/** Back: the route without its last step. */
export const dropLastStep = (routeSteps: readonly TemplateRoute[]): TemplateRoute[] => routeSteps.slice(0, -1);

/**
 * Going back to an answered question: the steps up to and including the first trait step of that
 * key. A key the route never showed leaves the route as it is.
 */
export function goBackToStep(routeSteps: readonly TemplateRoute[], step: Pick<TemplateRoute, "key">): TemplateRoute[] {
  const index = routeSteps.findIndex((taken) => taken.type === "trait" && taken.key === step.key);
  return index < 0 ? [...routeSteps] : routeSteps.slice(0, index + 1);
}

// ---- Choosing answers on a grid or list question ----

/**
 * A tap on a value, given the panel's answers: an answer already there is removed (a single-choice
 * answer is never cleared that way); a new one is appended (multiple choice) or replaces all.
 */
export function toggleAnswer(group: TraitWithValues, panelAnswers: readonly SessionTrait[], value: TraitValue): SessionTrait[] {
  const record = makeAnswer(group, value);
  const without = panelAnswers.filter((answer) => !sameAnswer(answer, record));
  if (without.length !== panelAnswers.length) return !group.isMulti && without.length === 0 ? [record] : without;
  return group.isMulti ? [...panelAnswers, record] : [record];
}

/** "Select all": clears a panel that holds as many answers as values, else selects every value. */
export function toggleAllAnswers(group: TraitWithValues, panelAnswers: readonly SessionTrait[]): SessionTrait[] {
  const values = getTraitValues(group);
  return panelAnswers.length >= values.length ? [] : values.map((value) => makeAnswer(group, value));
}

/** The working selections with this question's answers replaced by the panel's new ones, at the end. */
export function writeBackAnswers(
  selections: readonly SessionTrait[], group: TraitWithValues, panelAnswers: readonly SessionTrait[],
): SessionTrait[] {
  return [...selections.filter((answer) => !isAnswerOfGroup(answer, group)), ...panelAnswers];
}

/** The working selections after a tap on a value of a grid or list question. */
export const selectValue = (selections: readonly SessionTrait[], group: TraitWithValues, value: TraitValue) =>
  writeBackAnswers(selections, group, toggleAnswer(group, getPanelAnswers(group, selections), value));

/** The working selections after a tap on "Select all". */
export const selectAllValues = (selections: readonly SessionTrait[], group: TraitWithValues) =>
  writeBackAnswers(selections, group, toggleAllAnswers(group, getPanelAnswers(group, selections)));

/** The "Select all" checkbox: off with no answers, on with at least as many as values, else between. */
export function getSelectAllState(group: TraitWithValues, panelAnswers: readonly SessionTrait[]): boolean | "indeterminate" {
  if (panelAnswers.length === 0) return false;
  return panelAnswers.length >= getTraitValues(group).length ? true : "indeterminate";
}

// ---- Question panels ----

/**
 * One panel per group: the current question, the questions of the other steps taken (route order)
 * and the questions not reached yet (key order). Drop-down questions stand in their own panel, so
 * theirs is always `complete`. Each group has one panel.
 */
export function makeTraitPanels(templateDocs: Docs, routeSteps: readonly TemplateRoute[]): IFormStep[] {
  const routing = templateDocs?.template?.routing;
  if (!routing) return [];
  const map = getFilledTraitMap(templateDocs);
  const considered = routeSteps.length > 0 ? routeSteps : [toStep(routing)];
  const traitKeys = new Set(considered.filter((step) => step.type === "trait").map((step) => step.key));
  const panels: IFormStep[] = [];
  const add = (key: number, position: StepPosition) => {
    const group = map.get(key);
    if (!group || panels.some((panel) => panel.key === key)) return;
    panels.push({ key, group, position: isSelectGroup(group) ? "complete" : position });
  };
  const current = considered.at(-1)!;
  if (current.type === "trait") add(current.key, "current");
  for (const step of completedSteps(considered)) if (step.type === "trait") add(step.key, "complete");
  for (const key of map.keys()) if (!traitKeys.has(key)) add(key, "pending");
  return panels;
}

export interface SelectPanelState {
  position: StepPosition;
  /** The route's step count at the drawing that decided the position. */
  stepCount: number;
}

/**
 * The drop-down panel's position at a drawing, from the previous one. `rebuild`: the rows are the
 * drop-down run now; otherwise the rows drawn last stay until they are emptied.
 */
export function getSelectPanelState(
  previous: SelectPanelState, templateDocs: Docs, routeSteps: readonly TemplateRoute[],
): SelectPanelState & { rebuild: boolean } {
  const stepCount = routeSteps.length;
  if (stepCount === 0) return { position: "pending", stepCount, rebuild: false };
  if (isSelectGroup(getStepGroup(getFilledTraitMap(templateDocs), routeSteps.at(-1)))) {
    return { position: "current", stepCount, rebuild: true };
  }
  if (previous.position === "current") {
    return { position: stepCount > previous.stepCount ? "complete" : "pending", stepCount, rebuild: false };
  }
  return { position: previous.position, stepCount, rebuild: false };
}

// ---- The drop-down run ----

/**
 * The drop-down questions standing together in one panel: the steps at the end of the route whose
 * groups are drop-downs, in route order, each with its answers. Only the last row takes a choice.
 */
export function makeSelectGroups(
  templateDocs: Docs, routeSteps: readonly TemplateRoute[], answers: readonly SessionTrait[] = [],
): TraitWithSelections[] {
  const map = getFilledTraitMap(templateDocs);
  const rows: TraitWithSelections[] = [];
  for (let index = routeSteps.length - 1; index >= 0; index--) {
    const step = routeSteps[index];
    const group = getStepGroup(map, step);
    if (!group || !isSelectGroup(group)) break;
    rows.unshift({ ...group, selected: answers.filter((answer) => isAnswerOfGroup(answer, group)), step });
  }
  return rows;
}

/** A drop-down row's title: `titleDisplay`, else `title`; when empty, the lead field's name in words. */
export function getInputTraitTitle(group: TraitWithValues): string {
  const text = group.titleDisplay ? getTitleText(group.titleDisplay) : getTitleText(group.title);
  if (text) return text;
  return group.leadField ? startCase(group.leadField) : "";
}

export type DropdownOption = { value: string; label: string };

/** The drop-down options of a group: its values' title texts, in value order. */
export function getAnswerOptions(group: TraitWithValues): DropdownOption[] {
  const texts = getTraitValues(group).map((value) => getTitleText(value.title)).filter((text) => text !== undefined);
  return [...new Set(texts)].map((text) => ({ value: text, label: text }));
}

/**
 * A choice in a drop-down row: the first value with that title text, and the session's answers
 * with every earlier answer of the question replaced by its record. Nothing when no value has it.
 */
export function chooseAnswer(
  group: TraitWithValues, traits: readonly SessionTrait[], text: string,
): { value: TraitValue; traits: SessionTrait[] } | undefined {
  const value = getTraitValues(group).find((candidate) => getTitleText(candidate.title) === text);
  if (!value) return undefined;
  const record = makeAnswer(group, value);
  return { value, traits: [...traits.filter((answer) => answer.groupTitle !== record.groupTitle), record] };
}

const yesNoFields = new Set(["followUp", "optIn"]);
const yesNoOptions: DropdownOption[] = [{ value: "yes", label: "Yes" }, { value: "no", label: "No" }];
const isHelperLeadProperty = (field: string) => (helperLeadProperties as readonly string[]).includes(field);

/** The options of a lead-field row: "Yes"/"No" for the flags, else the values' title texts. */
export function getLeadOptions(group: TraitWithValues): DropdownOption[] {
  return group.leadField && yesNoFields.has(group.leadField) ? yesNoOptions : getAnswerOptions(group);
}

/** The option a lead-field row shows for the lead as it stands. */
export function getShownLeadValue(group: TraitWithValues, lead: Partial<Lead> | null | undefined): string | undefined {
  const field = group.leadField;
  if (!field) return undefined;
  const value = getLeadFieldValue(lead, field);
  if (yesNoFields.has(field)) return value === true ? "yes" : value === false ? "no" : undefined;
  return value === undefined || value === null ? undefined : String(value);
}

/**
 * The draft-session update for a choice in a lead-field row: a helper property under its own
 * name (the flags `followUp` and `optIn` as true or false), any other field as text under `custom`.
 */
export function makeLeadUpdate(field: string, option: string): DraftSession | undefined {
  let value: string | boolean = option;
  if (yesNoFields.has(field)) {
    if (option !== "yes" && option !== "no") return undefined;
    value = option === "yes";
  }
  if (isHelperLeadProperty(field)) return { lead: { [field]: value } as Partial<Lead> };
  return { lead: { custom: { [field]: value } } };
}

/** A drop-down choice moves on by itself only when its route leads to another drop-down question. */
export function shouldJoinSelectPanel(templateDocs: Docs, route: TemplateRouting | undefined): boolean {
  return !!route && route.type === "trait" && isSelectGroup(getFilledTraitMap(templateDocs).get(route.key));
}

// ---- Backgrounds ----

/**
 * The template's background image; the built-in picture when the template names none, nothing when
 * the one it names is not among its media.
 */
export function getDefaultBackground(templateDocs: Docs, builtIn: string): string | undefined {
  const id = templateDocs?.template?.backgroundMedia;
  if (!id) return builtIn;
  return (templateDocs.media ?? []).find((media) => media?.id === id)?.url;
}

const distinct = (ids: (string | undefined)[]) => [...new Set(ids.filter((id): id is string => !!id))];

/**
 * Every picture a step may show behind the questions: the values of background groups, then each
 * group's own picture; each once, and only those among the template's media.
 */
export function getAllBackgrounds(templateDocs: Docs): MediaWithUrl[] {
  const groups = [...getFilledTraitMap(templateDocs).values()];
  const ids = distinct([
    ...getTraitsByControl("background", groups).map((value) => value.media),
    ...groups.map((group) => group.media),
  ]);
  const media = templateDocs?.media ?? [];
  return ids.flatMap((id) => media.find((entry) => entry?.id === id) ?? []);
}

/**
 * The pictures of the steps taken, up to the first layout step: a background group's chosen value's
 * picture, else the group's own. The last one is the current background.
 */
export function getCurrentBackgrounds(
  templateDocs: Docs, routeSteps: readonly TemplateRoute[], answers: readonly SessionTrait[] = [],
): MediaWithUrl[] {
  const map = getFilledTraitMap(templateDocs);
  const all = getAllBackgrounds(templateDocs);
  const found: MediaWithUrl[] = [];
  for (const step of routeSteps) {
    if (step.type !== "trait") break;
    const group = map.get(step.key);
    if (!group) continue;
    const chosen = getFirstSelectedValue(group, getPanelAnswers(group, answers));
    const id = chosen?.media && group.control === "background" ? chosen.media : group.media;
    const media = id ? all.find((entry) => entry.id === id) : undefined;
    if (media) found.push(media);
  }
  return found;
}

// ---- Layout steps ----

/** A layout step whose key has no layout in the template. */
export function isMissingLayoutStep(templateDocs: Docs, step: TemplateRoute | undefined): boolean {
  return step?.type === "layout" && !hasOwn(templateDocs?.template?.layoutMap, String(step.key));
}
