import { describe, expect, it } from "vitest";
import { getMenuChoice, getMenuTriggerLabel, type MenuOption } from "./menuLabel";

const options: MenuOption[] = [
  { value: 0, label: "Zero" },
  { value: 5, label: "Five" },
  { type: "divider" },
  { type: "group", title: "More", options: [{ value: "g1", label: "Grouped" }, { value: "bare" }] },
  { type: "custom", label: "custom row" },
];

describe("menu trigger label", () => {
  it.each([
    ["single value of an item", 5, false, undefined, "Five"],
    ["single value 0 is a real choice", 0, false, undefined, "Zero"],
    ["single value inside a group", "g1", false, undefined, "Grouped"],
    ["item without label shows its value", "bare", false, undefined, "bare"],
    ["value matching nothing", "nope", false, undefined, "Select..."],
    ["strict equality: '5' is not 5", "5", false, undefined, "Select..."],
    ["empty text", "", false, undefined, "Select..."],
    ["no value", undefined, false, undefined, "Select..."],
    ["buttonLabel wins over the selection", 5, false, "Pick", "Pick"],
    ["buttonLabel false shows nothing", 5, false, false, undefined],
    ["multiple with one value", [5], true, undefined, "1 Selected"],
    ["multiple with two values", [5, 0], true, undefined, "2 Selected"],
    ["multiple with none", [], true, undefined, "Select..."],
    ["multiple without value", undefined, true, undefined, "Select..."],
  ] as const)("%s", (_name, value, isMulti, buttonLabel, expected) => {
    expect(
      getMenuTriggerLabel({
        options,
        value: value as never,
        isMulti,
        buttonLabel: buttonLabel as never,
        placeholder: "Select...",
      }),
    ).toBe(expected);
  });
});

describe("menu choice payload", () => {
  it.each([
    ["single reports the item's value", 5, "g1", false, "g1"],
    ["multiple appends an unselected value at the end", [5], 0, true, [5, 0]],
    ["multiple removes a selected value", [5, 0], 5, true, [0]],
    ["multiple removes the only value", [5], 5, true, []],
    ["multiple without value starts a list", undefined, "g1", true, ["g1"]],
  ] as const)("%s", (_name, value, item, isMulti, expected) => {
    const before = Array.isArray(value) ? [...value] : value;
    expect(getMenuChoice(value as never, item, isMulti)).toEqual(expected);
    expect(value).toEqual(before);
  });
});
