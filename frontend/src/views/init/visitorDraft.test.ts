import { describe, expect, it } from "vitest";
import type { IFacility } from "@/types/common";
import {
  addName, getSaveBody, hasEdits, makeDraft, onFacilityChange, onSaved, rebuild, removeName, setName,
  type DraftState, type VisitorDraft,
} from "./visitorDraft";

const counter = () => {
  let n = 0;
  return () => `id${++n}`;
};

const facility = (overrides: Partial<IFacility> = {}): IFacility => ({
  id: "f1", created: 1, createdBy: "c", updated: 2, updatedBy: "c",
  title: "Lobby", workspaceId: "w1", companyName: "Acme", visitorNames: ["Ann", "Bob", "Cy"],
  template: { id: "t1" },
  ...overrides,
});

const fresh = (f = facility()) => rebuild(f, counter());
const withDraft = (state: DraftState, change: (draft: VisitorDraft) => VisitorDraft): DraftState => ({
  ...state,
  draft: change(state.draft!),
});
const swap = (draft: VisitorDraft, a: number, b: number): VisitorDraft => {
  const rows = [...draft.namesWithId];
  [rows[a], rows[b]] = [rows[b], rows[a]];
  return { ...draft, namesWithId: rows };
};

describe("the draft built from a facility", () => {
  it("keeps every field but the names, which become rows in the stored order", () => {
    const draft = makeDraft(facility(), counter());
    expect(draft).not.toHaveProperty("visitorNames");
    expect(draft).toMatchObject({ id: "f1", title: "Lobby", template: { id: "t1" }, companyName: "Acme" });
    expect(draft.namesWithId).toEqual([{ id: "id1", value: "Ann" }, { id: "id2", value: "Bob" }, { id: "id3", value: "Cy" }]);
  });

  it("gives each row a fresh 8-character alphanumeric id", () => {
    const ids = makeDraft(facility()).namesWithId.map((row) => row.id);
    for (const id of ids) expect(id).toMatch(/^[A-Za-z0-9]{8}$/);
    expect(new Set(ids).size).toBe(ids.length);
  });

  it("has no rows and no edits for a facility without names", () => {
    const state = fresh(facility({ visitorNames: undefined }));
    expect(state.draft?.namesWithId).toEqual([]);
    expect(hasEdits(state)).toBe(false);
  });
});

describe("edit detection", () => {
  it.each<[string, (draft: VisitorDraft) => VisitorDraft, boolean]>([
    ["nothing changed", (d) => d, false],
    ["the same header typed again", (d) => ({ ...d, companyName: "Acme" }), false],
    ["a header letter typed", (d) => ({ ...d, companyName: "Acmex" }), true],
    ["the header cleared", (d) => ({ ...d, companyName: "" }), true],
    ["two rows swapped", (d) => swap(d, 0, 1), true],
    ["two rows swapped and swapped back", (d) => swap(swap(d, 0, 1), 0, 1), false],
    ["a row renamed", (d) => setName(d, "id2", "Bobby"), true],
    ["a row renamed to its own text", (d) => setName(d, "id2", "Bob"), false],
    ["a row edited to nothing", (d) => setName(d, "id2", ""), true],
    ["a row removed", (d) => removeName(d, "id1"), true],
    ["a row's id changed with the same text", (d) => ({ ...d, namesWithId: d.namesWithId.map((r, i) => (i === 0 ? { ...r, id: "other" } : r)) }), true],
    ["a row added", (d) => addName(d, "Dee", () => "new"), true],
  ])("%s: edited = %s", (_name, change, edited) => {
    expect(hasEdits(withDraft(fresh(), change))).toBe(edited);
  });
});

describe("adding a name", () => {
  it.each([
    ["a plain name", "Dee", ["Ann", "Bob", "Cy", "Dee"]],
    ["a name with spaces around it is trimmed", "  Dee Dee  ", ["Ann", "Bob", "Cy", "Dee Dee"]],
    ["only spaces add nothing", "   ", ["Ann", "Bob", "Cy"]],
    ["an empty text adds nothing", "", ["Ann", "Bob", "Cy"]],
    ["a tab and a newline add nothing", "\t\n", ["Ann", "Bob", "Cy"]],
  ])("%s", (_name, text, names) => {
    const draft = addName(fresh().draft!, text, () => "new");
    expect(draft.namesWithId.map((row) => row.value)).toEqual(names);
  });

  it("gives the new row a fresh id", () => {
    const draft = addName(fresh().draft!, "Dee");
    const ids = draft.namesWithId.map((row) => row.id);
    expect(new Set(ids).size).toBe(4);
  });
});

describe("the save body", () => {
  it("holds only the id, the header and the names in row order", () => {
    const draft = swap(setName(fresh().draft!, "id3", ""), 0, 2);
    expect(getSaveBody({ ...draft, companyName: "New" })).toEqual({ id: "f1", companyName: "New", visitorNames: ["", "Bob", "Ann"] });
  });
});

describe("a change of the current facility", () => {
  it("rebuilds from a new version when there are no edits", () => {
    const next = onFacilityChange(fresh(), facility({ companyName: "Other" }), counter());
    expect(next.draft?.companyName).toBe("Other");
    expect(hasEdits(next)).toBe(false);
  });

  it("keeps unsaved edits over a new version of the same facility", () => {
    const edited = withDraft(fresh(), (d) => ({ ...d, companyName: "Mine" }));
    const next = onFacilityChange(edited, facility({ companyName: "Theirs", visitorNames: ["Zed"] }), counter());
    expect(next).toBe(edited);
  });

  it("drops edits when another facility is chosen", () => {
    const edited = withDraft(fresh(), (d) => ({ ...d, companyName: "Mine" }));
    const next = onFacilityChange(edited, facility({ id: "f2", companyName: "Second" }), counter());
    expect(next.draft).toMatchObject({ id: "f2", companyName: "Second" });
    expect(hasEdits(next)).toBe(false);
  });

  it("clears everything without a facility", () => {
    const edited = withDraft(fresh(), (d) => ({ ...d, companyName: "Mine" }));
    expect(onFacilityChange(edited, undefined)).toEqual({});
  });
});

describe("a confirmed save", () => {
  it("counts the written values as saved before the document reports them", () => {
    const state = withDraft(fresh(), (d) => addName({ ...d, companyName: "Mine" }, "Dee", () => "x"));
    const next = onSaved(state, state.draft!, facility(), counter());
    expect(hasEdits(next)).toBe(false);
    expect(next.draft?.companyName).toBe("Mine");
    expect(next.draft?.namesWithId.map((row) => row.value)).toEqual(["Ann", "Bob", "Cy", "Dee"]);
  });

  it("keeps edits made while the write was under way", () => {
    const state = withDraft(fresh(), (d) => ({ ...d, companyName: "Mine" }));
    const later = withDraft(state, (d) => ({ ...d, companyName: "Mine too" }));
    const next = onSaved(later, state.draft!, facility(), counter());
    expect(next.draft?.companyName).toBe("Mine too");
    expect(next.original?.companyName).toBe("Mine");
    expect(hasEdits(next)).toBe(true);
  });

  it("leaves the state alone when the facility changed meanwhile", () => {
    const state = withDraft(fresh(), (d) => ({ ...d, companyName: "Mine" }));
    expect(onSaved(state, state.draft!, facility({ id: "f2" }))).toBe(state);
  });
});
