import { describe, expect, it } from "vitest";
import type { ILayout } from "@/types/common";
import {
  getLayouts, getStoredLayout, keyFromPath, keysOfPath, mergeStyles, refersBack, resolveNode, type LayoutMap,
} from "./layoutNode";

const text = (en: string, fields: Partial<ILayout> = {}) => ({ type: "text", text: { en }, ...fields }) as ILayout;
const flex = (keys: number[], fields: Partial<ILayout> = {}) =>
  ({ type: "flex", layouts: keys.map((key) => ({ key })), ...fields }) as ILayout;

describe("keyFromPath", () => {
  it.each([
    ["an entry node", "3", 3],
    ["the last of three keys", "3/8/15", 15],
    ["zero", "0", 0],
    ["a trait card's segment", "3/trait-2-0", NaN],
    ["an empty last segment", "3/", NaN],
    ["an empty path", "", NaN],
    ["a word", "abc", NaN],
  ])("%s: %s gives %s", (_, path, key) => {
    expect(keyFromPath(path)).toBe(key);
  });

  it("lists the layout keys of a path, leaving out segments that are none", () => {
    expect(keysOfPath("3/8/trait-1-0/0/15")).toEqual([3, 8, 15]);
  });
});

describe("getStoredLayout and getLayouts", () => {
  const map: LayoutMap = { "1": text("one"), "10": text("ten"), "2": text("two"), "5": null as unknown as ILayout };

  it.each([
    ["a stored key", 10, "ten"],
    ["zero", 0, undefined],
    ["a key the map lacks", 4, undefined],
    ["a fraction", 1.5, undefined],
    ["not a number", NaN, undefined],
    ["a key written as text", "1", undefined],
    ["an entry that is no record", 5, undefined],
    ["a name of the object prototype", "constructor", undefined],
  ])("%s", (_, key, found) => {
    expect((getStoredLayout(map, key) as { text?: { en: string } } | undefined)?.text?.en).toBe(found);
  });

  it("lists the stored entries in ascending key order, without what is no record", () => {
    expect(getLayouts(map).map((l) => (l as { text: { en: string } }).text.en)).toEqual(["one", "two", "ten"]);
    expect(getLayouts(undefined)).toEqual([]);
    expect(getLayouts("nonsense" as unknown as LayoutMap)).toEqual([]);
  });
});

describe("resolveNode", () => {
  const map: LayoutMap = {
    "3": text("stored", { title: { text: { en: "Stored title" } }, style: { height: 100, width: 200, grow: 1 } }),
  };

  it.each([
    ["passed fields win over stored ones", { text: { en: "passed" } }, { text: { en: "passed" }, title: { text: { en: "Stored title" } } }],
    ["an undefined passed field keeps the stored one", { title: undefined }, { title: { text: { en: "Stored title" } } }],
    ["the style merges field by field", { style: { height: 50, borderWidth: 2 } }, { style: { height: 50, width: 200, grow: 1, borderWidth: 2 } }],
    ["the kind stays the stored one unless passed", {}, { type: "text" }],
  ])("%s", (_, passed, expected) => {
    expect(resolveNode(map, { keyPath: "1/3", ...passed })).toMatchObject(expected);
  });

  it.each([
    ["a key the map lacks", "7"],
    ["zero", "0"],
    ["a trait card's segment", "3/trait-1-0"],
  ])("draws %s from the passed properties alone", (_, keyPath) => {
    const node = resolveNode(map, { keyPath, type: "trait", traitKey: 1, style: { height: 10 } });
    expect(node).toEqual({ keyPath, type: "trait", traitKey: 1, style: { height: 10 } });
  });

  it("reads a broken map or style as none", () => {
    expect(resolveNode(null, { keyPath: "3" })).toEqual({ keyPath: "3", style: {} });
    expect(resolveNode({ "3": text("x", { style: "big" as never }) }, { keyPath: "3" }).style).toEqual({});
  });
});

describe("mergeStyles", () => {
  it("keeps the under style's fields that the over style leaves unset", () => {
    expect(mergeStyles({ padding: [4], grow: 1 }, { grow: 0, basis: undefined })).toEqual({ padding: [4], grow: 0 });
  });
});

describe("refersBack", () => {
  const map: LayoutMap = { "1": flex([2]), "2": flex([1, 3]), "3": text("leaf", { action: { layoutKey: 3, type: "dialog" } }) };

  it.each([
    ["a container inside itself", "1", 1, true],
    ["a container inside its child", "1/2", 1, true],
    ["a container in a dialog below itself", "1/2/3", 2, true],
    ["a container not yet on the path", "1", 2, false],
    ["a leaf opening itself in a dialog", "1/2/3", 3, false],
    ["a key on the path only as part of a segment", "12/21", 1, false],
  ])("%s", (_, path, key, expected) => {
    expect(refersBack(map, path, key)).toBe(expected);
  });
});
