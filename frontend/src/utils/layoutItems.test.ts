import { describe, expect, it } from "vitest";
import type { LayoutItem } from "@/types/common";
import { answer, makeDocs, makeGroup, makeValue, traitStep } from "./traits.fixture";
import { getFilledTraitMap, type TraitWithSelections } from "./traits";
import {
  expandLayoutItems, getAllValuesAnswered, keepLongest, orAllValuesAnswered, passesRequiredTraits, type ItemSources,
} from "./layoutItems";
import type { LayoutMap } from "./layoutNode";

const colors = makeGroup("Favorite color", [
  "Red", "Green", makeValue("Blue", { media: "blue-img", icon: "drop" }), "Black", makeValue("White", { icon: "sun" }),
], { isMulti: true });
const role = makeGroup("Role", ["Student", "Teacher"]);
const docs = makeDocs({ groups: { 3: colors, 7: role } });
const traitMap = getFilledTraitMap(docs);

const answeredWith = (key: number, group: typeof colors, ...titles: string[]): TraitWithSelections =>
  ({ ...group, selected: titles.map((title) => answer(group, title)), step: traitStep(key) });

const layoutMap: LayoutMap = {
  1: { type: "flex", layouts: [{ key: 2 }] },
  2: { type: "text", text: { en: "Hello" }, style: { height: 100, grow: 2 } },
  4: { type: "grid", layouts: [{ key: 1 }] },
  5: { type: "media", mediaId: "m" },
};

const sources = (answered: TraitWithSelections[] = []): ItemSources => ({ layoutMap, traitMap, answered });

describe("expandLayoutItems: stored layouts", () => {
  it("gives the child its path, the stored fields, the item's over them, and the stored style over the item's", () => {
    const item: LayoutItem = { key: 2, grow: 1, tabTitle: { en: "Tab" }, style: { grow: 1, height: 50, padding: [40] } };
    const { children } = expandLayoutItems([item], "8", sources());
    expect(children).toEqual([{
      type: "text", text: { en: "Hello" }, grow: 1, tabTitle: { en: "Tab" }, keyPath: "8/2",
      style: { grow: 2, height: 100, padding: [40] },
    }]);
  });

  it.each([
    ["a key that names no stored layout", { key: 99 }],
    ["a key of 0", { key: 0 }],
  ])("drops %s without a message", (_, item) => {
    expect(expandLayoutItems([item], "8", sources())).toEqual({ children: [], skipped: [] });
  });

  it.each([
    ["no key and no group", { grow: 1 }],
    ["a key that is text", { key: "2" }],
    ["not a record", "2"],
    ["null", null],
  ])("skips an item with %s as invalid", (_, item) => {
    const { children, skipped } = expandLayoutItems([item], "8", sources());
    expect(children).toEqual([]);
    expect(skipped).toEqual([{ reason: "invalid", item }]);
  });

  it.each([
    ["a container holding itself", "1", 1, true],
    ["a container holding its ancestor", "4/1", 4, true],
    ["a leaf that stands on the path through an action", "2/1", 2, false],
    ["a container elsewhere in the tree", "4", 1, false],
  ])("for %s skips the repeated item: %s", (_, parentPath, key, repeated) => {
    const { children, skipped } = expandLayoutItems([{ key }], parentPath, sources());
    expect(children).toHaveLength(repeated ? 0 : 1);
    expect(skipped.map((entry) => entry.reason)).toEqual(repeated ? ["repeated"] : []);
  });

  it("keeps the item order and mixes stored and trait-group items", () => {
    const items = [{ key: 5 }, { traitGroupKey: 7 }, { key: 2 }];
    const { children } = expandLayoutItems(items, "1", sources([answeredWith(7, role, "Teacher")]));
    expect(children.map((child) => child.keyPath)).toEqual(["1/5", "1/trait-7-0", "1/2"]);
  });

  it("takes no list as no children", () => {
    expect(expandLayoutItems(undefined, "1", sources()).children).toEqual([]);
    expect(expandLayoutItems({ key: 2 }, "1", sources()).children).toEqual([]);
  });
});

describe("expandLayoutItems: trait-group items", () => {
  it("makes one card per chosen value, in the order chosen: the third and fifth values", () => {
    const answered = [answeredWith(3, colors, "White", "Blue")];
    const { children } = expandLayoutItems([{ traitGroupKey: 3, grow: 1, style: { padding: [10] } }], "2", sources(answered));
    expect(children).toEqual([
      {
        traitGroupKey: 3, grow: 1, type: "trait", keyPath: "2/trait-3-0", traitKey: 3, valueIndex: 4,
        style: { padding: [10], background: { color: "panel" } },
        title: { text: { en: "White" }, icon: "sun", iconFill: "primary" },
      },
      {
        traitGroupKey: 3, grow: 1, type: "trait", keyPath: "2/trait-3-1", traitKey: 3, valueIndex: 2,
        style: { padding: [10], background: { mediaId: "blue-img" } },
        title: { text: { en: "Blue" }, icon: "drop", iconFill: "primary" },
      },
    ]);
  });

  it("matches answers by value id, and by title when they have none", () => {
    const answered: TraitWithSelections = {
      ...colors, step: traitStep(3),
      selected: [{ groupTitle: "Favorite color", traitId: "id-Green", title: "renamed" }, { groupTitle: "Favorite color", title: "Black" }],
    };
    const { children } = expandLayoutItems([{ traitGroupKey: 3 }], "2", sources([answered]));
    expect(children.map((card) => card.valueIndex)).toEqual([1, 3]);
  });

  it("gives an answer that matches no value a card without title or value", () => {
    const answered: TraitWithSelections = { ...colors, step: traitStep(3), selected: [{ groupTitle: "Favorite color", title: "Purple" }] };
    const [card] = expandLayoutItems([{ traitGroupKey: 3 }], "2", sources([answered])).children;
    expect(card.title).toBeUndefined();
    expect(card.valueIndex).toBeUndefined();
    expect(card.type).toBe("trait");
  });

  it.each([
    ["the group was not answered", [answeredWith(7, role, "Student")], 3],
    ["the group was answered without a choice", [answeredWith(3, colors)], 3],
    ["the trait map has no such group", [answeredWith(3, colors, "Red")], 42],
  ])("gives no card when %s", (_, answered, traitGroupKey) => {
    expect(expandLayoutItems([{ traitGroupKey }], "2", sources(answered)).children).toEqual([]);
  });

  it("draws a card whatever its requiredTrait says", () => {
    const items = [{ traitGroupKey: 7, requiredTrait: [] }];
    expect(expandLayoutItems(items, "2", sources([answeredWith(7, role, "Student")])).children).toHaveLength(1);
  });
});

describe("required traits", () => {
  const answered = [answeredWith(3, colors, "Blue"), answeredWith(7, role)];
  it.each([
    ["no list", undefined, true],
    ["the chosen value of an answered group", [{ key: 3, valueIndex: 2 }], true],
    ["a value of an answered group that was not chosen", [{ key: 3, valueIndex: 0 }], false],
    ["a group answered without a choice", [{ key: 7, valueIndex: 0 }], false],
    ["a group that was not answered", [{ key: 9, valueIndex: 0 }], false],
    ["a position past the group's values", [{ key: 3, valueIndex: 5 }], false],
    ["one entry of two passing", [{ key: 3, valueIndex: 0 }, { key: 3, valueIndex: 2 }], true],
    ["an empty list", [], false],
    ["a broken entry", [{ key: "3", valueIndex: 2 }, null], false],
    ["a list that is no list", { key: 3, valueIndex: 2 }, false],
  ])("%s passes: %s", (_, required, passes) => {
    expect(passesRequiredTraits(required, answered)).toBe(passes);
    const { children } = expandLayoutItems([{ key: 2, requiredTrait: required }], "1", sources(answered));
    expect(children).toHaveLength(passes ? 1 : 0);
  });
});

describe("answered groups", () => {
  it("keeps the longer list: a shorter fresh one (after Back) does not replace it", () => {
    const two = [answeredWith(3, colors, "Red"), answeredWith(7, role, "Student")];
    const one = [answeredWith(3, colors, "Green")];
    expect(keepLongest(one, [])).toBe(one);
    expect(keepLongest(two, one)).toBe(two);
    expect(keepLongest(one, two)).toBe(two);
    expect(keepLongest([], two)).toBe(two);
  });

  it("with none answered, counts every group as answered with all of its values, in key order", () => {
    const map = getFilledTraitMap(makeDocs({ groups: { 7: role, 3: colors } }));
    const all = orAllValuesAnswered([], map);
    expect(all.map((group) => group.step)).toEqual([traitStep(3), traitStep(7)]);
    expect(all[1].selected).toEqual([
      { groupTitle: "Role", traitId: "id-Student", title: "Student" },
      { groupTitle: "Role", traitId: "id-Teacher", title: "Teacher" },
    ]);
    expect(getAllValuesAnswered(new Map())).toEqual([]);
  });

  it("feeds the fallback into cards: every value of the group gets one", () => {
    const { children } = expandLayoutItems([{ traitGroupKey: 7 }], "2", sources(orAllValuesAnswered([], traitMap)));
    expect(children.map((card) => card.title?.text.en)).toEqual(["Student", "Teacher"]);
  });

  it("keeps a list that has answers", () => {
    const answered = [answeredWith(7, role, "Student")];
    expect(orAllValuesAnswered(answered, traitMap)).toEqual(answered);
  });
});
