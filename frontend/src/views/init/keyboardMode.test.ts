import { describe, expect, it } from "vitest";
import {
  getKeyboardLeft, getLayoutName, getModeAfterChange, getModeAfterKey, getModeAtOpening, type KeyboardMode,
} from "./keyboardMode";

describe("keyboard modes", () => {
  it.each<[KeyboardMode, string, KeyboardMode]>([
    ["lower", "{shift}", "shift"],
    ["shift", "{shift}", "lower"],
    ["caps", "{shift}", "lower"],
    ["lower", "{lock}", "caps"],
    ["caps", "{lock}", "lower"],
    ["shift", "{lock}", "lower"],
    ["lower", "{space}", "shift"],
    ["caps", "{space}", "shift"],
    ["shift", "{space}", "shift"],
    ["lower", "{enter}", "lower"],
    ["shift", "{enter}", "shift"],
    ["caps", "{enter}", "caps"],
    ["shift", "A", "lower"],
    ["caps", "A", "caps"],
    ["lower", "a", "lower"],
    ["shift", "{bksp}", "lower"],
    ["caps", "{tab}", "caps"],
    ["shift", ".com", "lower"],
  ])("%s, then %s: %s", (mode, button, next) => {
    expect(getModeAfterKey(mode, button)).toBe(next);
  });

  it.each<[KeyboardMode, string, KeyboardMode]>([
    ["lower", "", "shift"],
    ["caps", "", "shift"],
    ["lower", "a", "lower"],
    ["caps", "A", "caps"],
  ])("%s with the text %j becomes %s", (mode, text, next) => {
    expect(getModeAfterChange(mode, text)).toBe(next);
    expect(getModeAtOpening(mode, text)).toBe(next);
  });

  it.each<[KeyboardMode, string]>([["lower", "default"], ["shift", "shift"], ["caps", "shift"]])(
    "%s shows the %s layout",
    (mode, layout) => expect(getLayoutName(mode)).toBe(layout),
  );
});

describe("the keyboard panel's left edge", () => {
  it.each([
    ["centred under a field in the middle", { left: 600, width: 400 }, 1920, 450],
    ["kept 20px inside the right edge", { left: 1700, width: 200 }, 1920, 1200],
    ["kept 20px inside the left edge", { left: 0, width: 200 }, 1920, 20],
    ["left edge wins in a narrow window", { left: 100, width: 200 }, 600, 20],
    ["centred without a field", null, 1920, 610],
    ["20px in from the left without a field in a narrow window", null, 500, 20],
  ])("%s", (_name, field, windowWidth, left) => {
    expect(getKeyboardLeft(field, windowWidth)).toBe(left);
  });
});
