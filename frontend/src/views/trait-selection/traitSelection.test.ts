import { describe, expect, it } from "vitest";
import type { SelectionCount } from "@/src/utils/selectionCounts";
import { answer, makeGroup, makeValue, ml } from "@/src/utils/traits.fixture";
import {
  getAlphaScrollTop, getEntryIcon, getFrequentSelections, getGreetingLine, getGridHeight, getHelpText, getLayerRole,
  getProgressCaption, getProgressHeader, getSizes, getValueFontSize, gridCounts,
} from "./traitSelection";

describe("answer grid sizes", () => {
  it.each([
    [1, 1, 1, 26, 64, "65%"],
    [4, 4, 1, 20, 64, "65%"],
    [5, 3, 2, 22, 48, "70%"],
    [8, 4, 2, 19, 40, "70%"],
    [9, 4, 3, 18, 32, "75%"],
    [13, 5, 3, 16, 28, "75%"],
    // A fourth row of one button; the height still counts three rows.
    [16, 5, 3, 16, 28, "75%"],
  ])("%i values: %i columns, %i rows, text %i, icons %i, height %s", (n, columns, rows, fontSize, iconSize, height) => {
    expect(gridCounts(n)).toEqual({ columns, rows });
    expect(getSizes(n)).toEqual({ fontSize, iconSize });
    expect(getGridHeight(gridCounts(n).rows)).toBe(height);
  });

  it("a value's own size wins whatever the count", () => {
    expect(getValueFontSize(makeValue("a", { size: 40 }), getSizes(13))).toBe(40);
    expect(getValueFontSize(makeValue("a"), getSizes(13))).toBe(16);
  });
});

describe("A-Z scroller", () => {
  // Titles start with A, B and D only; the top block is 50 px, the scale 2 (rows 60 px).
  const titles = ["Apple", "Avocado", "Banana", "Date", "Dill", "Durian"];
  it.each<[string, number | undefined]>([
    ["A", 0],
    ["B", 50 + 2 * 60],
    ["C", 50 + 2 * 60], // one row above the first D (index 3)
    ["D", 50 + 3 * 60],
    ["Z", 50 + 5 * 60], // the last row
    ["E", 50 + 4 * 60], // nothing before Z: the row above the last
  ])("%s scrolls to %s", (letter, top) => {
    expect(getAlphaScrollTop(titles, letter, 50, 2)).toBe(top);
  });

  it.each([
    ["lower-case titles do not match a capital", ["apple", "banana"], "B", 50 + 0 * 60],
    ["an empty list scrolls nowhere", [], "M", undefined],
  ])("%s", (_name, list, letter, top) => {
    expect(getAlphaScrollTop(list, letter, 50, 2)).toBe(top);
  });
});

describe("frequent selections", () => {
  const group = makeGroup("Fruit", ["a", "b", "c", "d", "e", "f", "g"]);
  const count = (title: string, n: number, groupTitle = "Fruit"): SelectionCount => ({ ...answer(group, title), groupTitle, count: n });

  it("keeps the 5 most counted of the group, ties in the order first counted", () => {
    const counts = [
      count("a", 1), count("b", 3), count("c", 2), count("d", 3), count("e", 5), count("f", 2), count("g", 1),
      count("a", 9, "Other question"),
    ];
    expect(getFrequentSelections(counts, group).map((c) => [c.title, c.count])).toEqual([
      ["e", 5], ["b", 3], ["d", 3], ["c", 2], ["f", 2],
    ]);
  });

  it("is empty when nothing of the group was counted", () => {
    expect(getFrequentSelections([count("a", 4, "Other question")], group)).toEqual([]);
  });
});

describe("texts", () => {
  it.each([
    ["What's your role?", false, "MY WHATS YOUR ROLE IS"],
    ["Interest", true, "MY INTERESTS ARE:"],
    ["favourite  colour?", true, "MY FAVOURITE COLOURS ARE:"],
    ["", false, "MY  IS"],
  ])("caption of %j (multiple %s)", (title, isMulti, caption) => {
    expect(getProgressCaption(makeGroup(title, [], { isMulti }))).toBe(caption);
  });

  it.each([
    ["the group's help text", makeGroup("Q", [], { helpText: ml("Pick well") }), "Pick well"],
    ["single choice", makeGroup("Q"), "Select the option that best describes you"],
    ["multiple choice", makeGroup("Q", [], { isMulti: true }), "Select the option(s) that best describes you"],
  ])("help line: %s", (_name, group, text) => {
    expect(getHelpText(group)).toBe(text);
  });

  it.each([
    [{ companyName: "Acme" }, { welcome: { title: ml("Hi"), subtitle: ml("Go on") } }, "Acme", "Go on"],
    [{ companyName: "" }, { welcome: { title: ml("Hi") } }, "Hi", "Please continue to customize your experience."],
    [undefined, undefined, "Welcome!", "Please continue to customize your experience."],
  ])("header and greeting from %j and %j", (facility, template, header, greeting) => {
    expect(getProgressHeader(facility, template)).toBe(header);
    expect(getGreetingLine(template)).toBe(greeting);
  });

  it("the entry icon: the chosen value's, the group's, else stack", () => {
    expect(getEntryIcon(makeGroup("Q", [], { icon: "rocket" }), makeValue("a", { icon: "star" }))).toBe("star");
    expect(getEntryIcon(makeGroup("Q", [], { icon: "rocket" }), makeValue("a"))).toBe("rocket");
    expect(getEntryIcon(makeGroup("Q"), undefined)).toBe("stack");
  });
});

describe("background layers", () => {
  const red = { id: "m-red", url: "file:///red.png" };
  const blue = { id: "m-blue", url: "file:///blue.png" };
  const fallback = { url: "file:///default.png" };
  it.each([
    ["no current: the default is active", fallback, undefined, undefined, "active"],
    ["a picture is current: the default is last while nothing is remembered", fallback, "m-red", undefined, "last"],
    ["the default once a picture is remembered", fallback, "m-red", red.url, "hidden"],
    ["the current picture", red, "m-red", blue.url, "active"],
    ["the remembered picture under the new one", blue, "m-red", blue.url, "last"],
    ["any other picture", blue, "m-red", red.url, "hidden"],
  ] as const)("%s", (_name, layer, currentId, remembered, role) => {
    expect(getLayerRole(layer, currentId, remembered)).toBe(role);
  });
});
