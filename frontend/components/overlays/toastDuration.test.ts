import { describe, expect, it } from "vitest";
import { getToastDuration } from "./toastDuration";

describe("toast display time", () => {
  it.each([
    ["success", undefined, 2000],
    ["error", undefined, 5000],
    ["info", undefined, 5000],
    ["warning", undefined, 5000],
    [undefined, undefined, 5000],
    ["loading", undefined, Infinity],
    ["success", 999999, 999999],
    ["loading", 3000, 3000],
  ])("type %s with duration %s stays %s ms", (type, duration, expected) => {
    expect(getToastDuration(type, duration)).toBe(expected);
  });
});
