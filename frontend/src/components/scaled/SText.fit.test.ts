import { beforeEach, describe, expect, it, vi } from "vitest";
import { cachedFontSizes, fitKey, fontShorthand, getFitWidth, getFittedSize, joinText, measureFit, type FitRequest } from "./SText.fit";

const base: FitRequest = {
  text: "Welcome to the facility",
  maxFontSize: 40,
  minFontSize: 8,
  width: 297,
  oneLine: false,
  fontFamily: "Inter",
  lineHeight: 1.1,
};

describe("getFitWidth", () => {
  it.each([
    ["a number less the 3-unit allowance", 300, undefined, 1.08, 297],
    ["100% of a 432px parent at 1.08", "100%", 432, 1.08, 397],
    ["100% at scale 0 is not made", "100%", 432, 0, null],
    ["a parent not yet laid out is not made", "100%", 0, 1.08, null],
    ["no parent is not made", "100%", undefined, 1.08, null],
    ["a box of 3 units or less is not made", 3, undefined, 1, null],
  ] as const)("%s", (_name, fit, parent, scale, expected) => {
    expect(getFitWidth(fit, parent, scale)).toBe(expected);
  });

  it("gives the same design width for the same box at different scales", () => {
    expect(getFitWidth("100%", 400 * 1.08, 1.08)).toBe(getFitWidth("100%", 400 * 2.16, 2.16));
  });
});

describe("fitKey", () => {
  it.each([
    ["another text", { text: "Other" }],
    ["another maximum", { maxFontSize: 41 }],
    ["another minimum", { minFontSize: 9 }],
    ["one line", { oneLine: true }],
    ["another box width", { width: 150 }],
    ["a height", { height: 60 }],
    ["another font family", { fontFamily: "Georgia" }],
    ["a weight", { fontWeight: 700 }],
    ["another line height", { lineHeight: 1.5 }],
  ])("changes with %s", (_name, change) => {
    expect(fitKey({ ...base, ...change })).not.toBe(fitKey(base));
  });

  it("is stable for equal inputs", () => {
    expect(fitKey({ ...base })).toBe(fitKey(base));
  });
});

describe("getFittedSize", () => {
  beforeEach(() => cachedFontSizes.clear());

  it("measures once and answers later fits from the cache", () => {
    const measure = vi.fn(() => 23);
    expect(getFittedSize(base, measure, () => true)).toEqual({ size: 23, cached: true });
    expect(getFittedSize({ ...base }, measure, () => true)).toEqual({ size: 23, cached: true });
    expect(measure).toHaveBeenCalledTimes(1);
  });

  it("fits the same text again in a box of another width", () => {
    const measure = vi.fn((r: FitRequest) => (r.width > 200 ? 30 : 15));
    expect(getFittedSize(base, measure, () => true).size).toBe(30);
    expect(getFittedSize({ ...base, width: 120 }, measure, () => true).size).toBe(15);
    expect(measure).toHaveBeenCalledTimes(2);
  });

  it("does not keep a size measured before the drawing font has loaded", () => {
    const measure = vi.fn(() => 20);
    expect(getFittedSize(base, measure, () => false)).toEqual({ size: 20, cached: false });
    expect(getFittedSize(base, measure, () => true)).toEqual({ size: 20, cached: true });
    expect(measure).toHaveBeenCalledTimes(2);
  });
});

describe("measureFit", () => {
  it("measures in the drawing font and leaves no measuring box behind", () => {
    const append = vi.spyOn(document.body, "appendChild");
    const before = document.body.childElementCount;
    // jsdom lays nothing out, so the fitter cannot run: the fit is not made.
    expect(measureFit({ ...base, fontFamily: "Georgia", height: 50, fontWeight: 700 })).toBeNull();
    const box = append.mock.calls[0][0] as HTMLElement;
    expect(box.style.fontFamily).toBe("Georgia");
    expect(box.style.width).toBe("297px");
    expect(box.style.height).toBe("50px");
    expect(box.style.fontWeight).toBe("700");
    expect(box.textContent).toBe(base.text);
    expect(document.body.childElementCount).toBe(before);
    append.mockRestore();
  });

  it("a failed measurement is neither used nor cached", () => {
    cachedFontSizes.clear();
    expect(getFittedSize(base, () => null, () => true)).toEqual({ size: null, cached: false });
    expect(cachedFontSizes.size).toBe(0);
  });
});

describe("fontShorthand", () => {
  it.each([
    ["a single family is quoted", { fontFamily: "Open Sans", maxFontSize: 40 }, 'normal 40px "Open Sans"'],
    ["a weight comes first", { fontFamily: "Inter", fontWeight: 700, maxFontSize: 20 }, '700 20px "Inter"'],
    ["a family list stays as given", { fontFamily: "Inter, sans-serif", maxFontSize: 16 }, "normal 16px Inter, sans-serif"],
  ])("%s", (_name, req, expected) => {
    expect(fontShorthand(req)).toBe(expected);
  });
});

describe("joinText", () => {
  it.each([
    ["a list joins with single spaces", ["Hello", "there", "visitor"], "Hello there visitor"],
    ["a text stays", "Hello", "Hello"],
    ["nothing is empty", undefined, ""],
    ["a number becomes text", 42, "42"],
  ])("%s", (_name, input, expected) => {
    expect(joinText(input)).toBe(expected);
  });
});
