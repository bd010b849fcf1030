// The visitor settings' draft: the facility's header and visitor names while the operator edits
// them. No React here.
import isEqual from "lodash-es/isEqual";
import type { IFacility } from "@/types/common";
import { randomString } from "@/utils/helpers";

export interface VisitorName {
  id: string;
  value: string;
}

/** Every field of the facility except `visitorNames`, plus one row per visitor name. */
export type VisitorDraft = Omit<IFacility, "visitorNames"> & { namesWithId: VisitorName[] };

export interface DraftState {
  /** The draft as it was built from the facility; undefined without a facility. */
  original?: VisitorDraft;
  draft?: VisitorDraft;
}

export const newNameId = () => randomString(8);

export function makeDraft(facility: IFacility, makeId: () => string = newNameId): VisitorDraft {
  const { visitorNames, ...fields } = facility;
  return { ...fields, namesWithId: (visitorNames ?? []).map((value) => ({ id: makeId(), value })) };
}

/** Any field, row text, row id or the row order differs from the unedited copy. */
export const hasEdits = (state: DraftState): boolean => !isEqual(state.draft, state.original);

/** Both copies built afresh from the facility (new row ids), or cleared without one. */
export function rebuild(facility: IFacility | undefined, makeId: () => string = newNameId): DraftState {
  if (!facility) return {};
  const draft = makeDraft(facility, makeId);
  return { original: draft, draft: structuredClone(draft) };
}

/**
 * The state after the current facility changed. Another facility (or none) always rebuilds; a
 * new version of the same facility rebuilds unless the operator has unsaved edits, which stay.
 */
export function onFacilityChange(state: DraftState, facility: IFacility | undefined, makeId: () => string = newNameId): DraftState {
  const sameFacility = !!facility && !!state.original && state.original.id === facility.id;
  if (sameFacility && hasEdits(state)) return state;
  return rebuild(facility, makeId);
}

/** The draft with a row for `text` appended, when it holds anything but white space. */
export function addName(draft: VisitorDraft, text: string, makeId: () => string = newNameId): VisitorDraft {
  const value = text.trim();
  if (!value) return draft;
  return { ...draft, namesWithId: [...draft.namesWithId, { id: makeId(), value }] };
}

export const removeName = (draft: VisitorDraft, id: string): VisitorDraft => ({
  ...draft,
  namesWithId: draft.namesWithId.filter((row) => row.id !== id),
});

export const setName = (draft: VisitorDraft, id: string, value: string): VisitorDraft => ({
  ...draft,
  namesWithId: draft.namesWithId.map((row) => (row.id === id ? { ...row, value } : row)),
});

/**
 * What "Save" writes: the header and the names in row order, nothing else of the facility, so
 * that changes others made meanwhile are not overwritten.
 */
export function getSaveBody(draft: VisitorDraft): Pick<IFacility, "id" | "companyName" | "visitorNames"> {
  return { id: draft.id, companyName: draft.companyName, visitorNames: draft.namesWithId.map((row) => row.value) };
}

/**
 * The state once a save is confirmed. The written values count as the facility's until its
 * document reports them; edits made while the write was under way stay edits.
 */
export function onSaved(
  state: DraftState,
  saved: VisitorDraft,
  facility: IFacility | undefined,
  makeId: () => string = newNameId,
): DraftState {
  if (!facility || facility.id !== saved.id) return state;
  const written = getSaveBody(saved);
  const merged: IFacility = { ...facility, visitorNames: written.visitorNames };
  if (written.companyName === undefined) delete merged.companyName;
  else merged.companyName = written.companyName;
  const next = rebuild(merged, makeId);
  if (state.draft === saved) return next;
  return { original: next.original, draft: state.draft };
}
