import { describe, expect, it } from "vitest";
import type { SessionTrait } from "@/types/common";
import { addSelectionCounts, getSelectionIndex, type SelectionCount } from "./selectionCounts";
import { getLanguageValue, makeSelection, planSessionStart } from "./session";
import { makeTemplateDocs } from "@/src/components/providers/session.fixture";

const a = (groupTitle: string, title: string, traitId?: string): SessionTrait => ({ groupTitle, title, traitId });

describe("selection counts", () => {
  it.each<[string, SessionTrait[][], { title: string; groupTitle: string; count: number; traitId?: string }[]]>([
    ["one session counts each answer once", [[a("Q1", "Red", "r"), a("Q2", "Big", "b")]],
      [{ groupTitle: "Q1", title: "Red", traitId: "r", count: 1 }, { groupTitle: "Q2", title: "Big", traitId: "b", count: 1 }]],
    ["the same titles under other value ids add up, keeping the first id", [[a("Q1", "Red", "r1")], [a("Q1", "Red", "r2")]],
      [{ groupTitle: "Q1", title: "Red", traitId: "r1", count: 2 }]],
    ["the same value title in another question is another answer", [[a("Q1", "Yes")], [a("Q2", "Yes")]],
      [{ groupTitle: "Q1", title: "Yes", count: 1 }, { groupTitle: "Q2", title: "Yes", count: 1 }]],
    ["titles compare exactly (case and spaces)", [[a("Q1", "red")], [a("Q1", "Red")], [a("Q1", "Red ")]],
      [{ groupTitle: "Q1", title: "red", count: 1 }, { groupTitle: "Q1", title: "Red", count: 1 }, { groupTitle: "Q1", title: "Red ", count: 1 }]],
    ["a repeat within one list counts twice", [[a("Q1", "Red"), a("Q1", "Red")]],
      [{ groupTitle: "Q1", title: "Red", count: 2 }]],
    ["order is the order of first counting", [[a("Q", "B")], [a("Q", "A"), a("Q", "B")]],
      [{ groupTitle: "Q", title: "B", count: 2 }, { groupTitle: "Q", title: "A", count: 1 }]],
  ])("%s", (_name, sessions, expected) => {
    const start: SelectionCount[] = [];
    const counts = sessions.reduce<SelectionCount[]>((c, s) => addSelectionCounts(c, s), start);
    expect(counts).toEqual(expected.map((e) => ({ traitId: undefined, ...e })));
    expect(start).toEqual([]);
  });

  it.each([
    ["matching titles, another id", a("Q", "A", "x"), 1],
    ["no match", a("Q", "C"), -1],
    ["first of two matches", a("Q", "B"), 2],
  ])("getSelectionIndex: %s", (_name, one, index) => {
    expect(getSelectionIndex([a("P", "A"), a("Q", "A", "y"), a("Q", "B"), a("Q", "B")], one)).toBe(index);
  });
});

describe("answer records", () => {
  it.each([
    ["titles in English", { id: "v1", title: { en: "Red", es: "Rojo" } }, { en: "Colour?" }, { groupTitle: "Colour?", traitId: "v1", title: "Red" }],
    ["a value without title", { id: "v2" }, { en: "Colour?" }, { groupTitle: "Colour?", traitId: "v2", title: "" }],
    ["a question without an English title", { id: "v3", title: { en: "Blue" } }, { es: "¿Color?" }, { groupTitle: "", traitId: "v3", title: "Blue" }],
  ])("makeSelection: %s", (_name, value, groupTitle, expected) => {
    expect(makeSelection(value, groupTitle as never, (t) => getLanguageValue(t))).toEqual(expected);
  });
});

describe("session start", () => {
  it.each([
    ["no template documents", null, { kind: "no-documents" }],
    ["no routing tree", makeTemplateDocs(undefined), { kind: "no-routing" }],
    ["a root without key", makeTemplateDocs({ type: "trait" } as never), { kind: "no-root-key" }],
    ["a root layout step, without its routes", makeTemplateDocs({ key: 4, type: "layout", default: { key: 1, type: "trait" } }),
      { kind: "start", step: { key: 4, type: "layout" } }],
  ])("%s", (_name, docs, expected) => {
    expect(planSessionStart(docs)).toEqual(expected);
  });
});
