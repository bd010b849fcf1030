import { describe, expect, it } from "vitest";
import { compareVersions, isUpdateForced } from "./updater";

describe("compareVersions", () => {
  it.each([
    ["1.4.1", "1.4.1", 0],
    ["1.4.2", "1.4.1", 1],
    ["1.4.0", "1.4.1", -1],
    ["1.10.0", "1.4.1", 1],
    ["1.4.10", "1.4.9", 1],
    ["1.4", "1.4.0", 0],
    ["01.4.1", "1.4.1", 0],
    ["1.4.99999999999999999999", "1.4.99999999999999999998", 1],
  ])("%s against %s is %i", (a, b, expected) => {
    expect(compareVersions(a, b)).toBe(expected);
  });

  it.each(["", "v1.4.2", "1.4.2-beta", "1..4", " 1.4.1", "1.4.", "latest"])("%j is no version", (text) => {
    expect(compareVersions(text, "1.4.1")).toBeUndefined();
  });
});

describe("isUpdateForced", () => {
  it.each([
    ["1.4.2", true],
    ["1.10.0", true],
    ["1.4.1", false],
    ["1.4.0", false],
    ["", false],
    ["not a version", false],
  ])("minAppVersion %j forces: %s", (minAppVersion, forced) => {
    expect(isUpdateForced("1.4.1", { minAppVersion })).toBe(forced);
  });

  it("a document without minAppVersion forces nothing", () => {
    expect(isUpdateForced("1.4.1", {} as never)).toBe(false);
  });
});
