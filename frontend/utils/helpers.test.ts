import { afterEach, describe, expect, it, vi } from "vitest";
import { mergeObjects, randomString, removeEmpty, sleep, toPascalCase, validEmail, isTouchDevice, getApp } from "./helpers";

afterEach(() => vi.useRealTimers());

describe("sleep", () => {
  it("resolves with null through a timer, after the current task", async () => {
    vi.useFakeTimers();
    let done: unknown = "pending";
    void sleep().then((v) => (done = v));
    await Promise.resolve();
    expect(done).toBe("pending");
    await vi.advanceTimersByTimeAsync(0);
    expect(done).toBeNull();
  });

  it("waits the given milliseconds", async () => {
    vi.useFakeTimers();
    let done = false;
    void sleep(300).then(() => (done = true));
    await vi.advanceTimersByTimeAsync(299);
    expect(done).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(done).toBe(true);
  });
});

describe("validEmail", () => {
  it.each([
    ["name@example.com", true],
    ["first.last@mail.example.co.uk", true],
    ["a@b.c", true],
    ["name@localhost", false],
    ["name @example.com", false],
    ["name@@example.com", false],
    ["", false],
    ["name@example.", false],
    ["@example.com", false],
  ])("%s → %s", (email, ok) => {
    expect(validEmail(email)).toBe(ok);
  });
});

describe("toPascalCase", () => {
  it.each([
    ["stack", "Stack"],
    ["africa-middle-east", "AfricaMiddleEast"],
    ["badge-2", "Badge2"],
    ["badge2", "Badge2"],
    ["Stack", "Stack"],
    ["a--b", "A-B"],
    ["trailing-", "Trailing-"],
    ["snake_case-x", "Snake_caseX"],
  ])("%s → %s", (text, out) => {
    expect(toPascalCase(text)).toBe(out);
  });

  it("fails on a missing text", () => {
    expect(() => toPascalCase(undefined as unknown as string)).toThrow();
  });
});

describe("randomString", () => {
  it.each([
    [undefined, 8],
    [20, 20],
    [0, 0],
  ])("length %s gives %s letters and digits", (length, n) => {
    const s = randomString(length);
    expect(s).toHaveLength(n);
    expect(s).toMatch(/^[0-9a-zA-Z]*$/);
  });

  it("draws from all 62 characters", () => {
    const seen = new Set(randomString(5000));
    expect(seen.size).toBe(62);
  });
});

describe("removeEmpty", () => {
  it("drops null and undefined at every depth, keeps empty texts, lists and objects", () => {
    const input = { a: null, b: "", c: [1, null, 2], d: { e: undefined }, f: [], g: { h: [{ i: null, j: 0 }] } };
    expect(removeEmpty(input)).toEqual({ b: "", c: [1, 2], d: {}, f: [], g: { h: [{ j: 0 }] } });
    expect(input.a).toBeNull();
  });

  it("keeps NaN, false and non-plain values as they are", () => {
    const when = new Date(0);
    const out = removeEmpty({ n: NaN, f: false, when });
    expect(out.n).toBeNaN();
    expect(out.f).toBe(false);
    expect(out.when).toBe(when);
  });

  it("applies the caller's options last", () => {
    expect(removeEmpty({ a: "", b: 1 }, { emptyStrings: true })).toEqual({ b: 1 });
  });
});

describe("mergeObjects", () => {
  it("merges objects deeply and replaces lists", () => {
    const a = { a: [1, 2], b: { c: 1, d: 2 } };
    const b = { a: [3], b: { d: 5 } };
    expect(mergeObjects(a, b)).toEqual({ a: [3], b: { c: 1, d: 5 } });
    expect(a).toEqual({ a: [1, 2], b: { c: 1, d: 2 } });
    expect(b).toEqual({ a: [3], b: { d: 5 } });
  });

  it.each([
    ["undefined", undefined],
    ["null", null],
  ])("returns the first object itself when the second is %s", (_, second) => {
    const a = { x: 1 };
    expect(mergeObjects(a, second)).toBe(a);
  });

  it("returns a missing first object as it is", () => {
    expect(mergeObjects(undefined as unknown as { x: number }, { x: 1 })).toBeUndefined();
    expect(mergeObjects(null as unknown as { x: number }, { x: 1 })).toBeNull();
  });

  it("lets the second's value win, also undefined, a list over an object and a date whole", () => {
    const when = new Date(5);
    const out = mergeObjects<Record<string, unknown>>({ a: 1, b: { c: 1 }, t: new Date(1) }, { a: undefined, b: [9], t: when });
    expect(out).toHaveProperty("a", undefined);
    expect(out.b).toEqual([9]);
    expect(out.t).toEqual(when);
  });

  it("does not follow a __proto__ key into the prototype", () => {
    mergeObjects({}, JSON.parse('{"__proto__": {"polluted": true}}'));
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
  });
});

describe("page facts", () => {
  it("reports the workspace scope qyx", () => {
    expect(getApp()).toBe("qyx");
  });

  it("reads touch support anew at every call", () => {
    const original = Object.getOwnPropertyDescriptor(Navigator.prototype, "maxTouchPoints");
    let points = 0;
    Object.defineProperty(navigator, "maxTouchPoints", { configurable: true, get: () => points });
    try {
      if (!("ontouchstart" in window)) expect(isTouchDevice()).toBe(false);
      points = 2;
      expect(isTouchDevice()).toBe(true);
    } finally {
      delete (navigator as unknown as Record<string, unknown>).maxTouchPoints;
      if (original) Object.defineProperty(Navigator.prototype, "maxTouchPoints", original);
    }
  });
});
