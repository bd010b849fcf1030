import { describe, expect, it } from "vitest";
import { isSameJson, toJsonForm } from "./json";

describe("isSameJson", () => {
  const when = new Date(Date.UTC(2026, 0, 2, 3, 4, 5));
  it.each<[string, unknown, unknown, boolean]>([
    ["equal plain values", { a: 1, b: [1, "x"] }, { a: 1, b: [1, "x"] }, true],
    ["keys in another order", { a: 1, b: 2 }, { b: 2, a: 1 }, true],
    ["a Date and its stored text", { at: when }, { at: when.toISOString() }, true],
    ["a nested undefined and its absence", { a: { b: undefined, c: 1 } }, { a: { c: 1 } }, true],
    ["an undefined list entry and null", [undefined], [null], true],
    ["an object with toJSON and its JSON", { t: { toJSON: () => 5 } }, { t: 5 }, true],
    ["NaN and null", { n: Number.NaN }, { n: null }, true],
    ["another value", { a: 1 }, { a: 2 }, false],
    ["an extra key", { a: 1 }, { a: 1, b: 0 }, false],
    ["null and absent", { a: null }, {}, false],
    ["a list and an object", { a: [] }, { a: {} }, false],
    ["undefined and an object", undefined, {}, false],
  ])("%s: %s", (_name, a, b, same) => {
    expect(isSameJson(a, b)).toBe(same);
    expect(isSameJson(b, a)).toBe(same);
  });

  it("toJsonForm gives what local storage would give back", () => {
    const value = { at: new Date(0), nested: { gone: undefined, kept: [1, undefined] } };
    expect(toJsonForm(value)).toEqual({ at: "1970-01-01T00:00:00.000Z", nested: { kept: [1, null] } });
    expect(toJsonForm(undefined)).toBeUndefined();
  });
});
