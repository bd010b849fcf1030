import { describe, expect, it } from "vitest";
import { convertScaleProps } from "./scaleProps";

const WINDOWS = [
  ["1920x1080", 1.08],
  ["3840x2160", 2.16],
  ["1366x1024", 1.024],
  ["1280x1024", 1280 / (1366 / 1024) / 1000],
  ["1024x768", 1024 / (1366 / 1024) / 1000],
  ["1080x1920", 1080 / (1366 / 1024) / 1000],
] as const;

const num = (v: unknown) => parseFloat(String(v));

describe("convertScaleProps", () => {
  it.each(WINDOWS)("at %s every kind of prop follows its rule", (_name, scale) => {
    const { styleProps, rest } = convertScaleProps(
      { fontSize: 20, gap: 10, p: 0, borderRadius: 13, borderWidth: 0, h: 100, w: "100%", top: 5, color: "red", flex: 1 },
      scale,
    );
    expect(num(styleProps.fontSize)).toBeCloseTo(20 * scale, 6);
    expect(num(styleProps.gap)).toBeCloseTo(10 * scale, 6);
    expect(styleProps.p).toBe("0px");
    expect(num(styleProps.borderRadius)).toBeCloseTo(13 * scale, 6);
    expect(styleProps).not.toHaveProperty("borderWidth");
    expect(num(styleProps.h)).toBeCloseTo(100 * scale, 6);
    expect(styleProps.w).toBe("100%");
    expect(num(styleProps.top)).toBeCloseTo(5 * scale, 6);
    expect(rest).toEqual({ color: "red", flex: 1 });
    for (const v of Object.values(styleProps)) expect(String(v)).toMatch(/(px|%)$/);
  });

  it.each([
    ["no font size still gives 16 units", {}, { fontSize: "17.28px" }],
    ["40 units at 1.08 is 43.2px", { h: 40 }, { fontSize: "17.28px", h: "43.2px" }],
    ["100 units at 1.08 is 108px", { w: 100 }, { fontSize: "17.28px", w: "108px" }],
    ["a text length passes unscaled", { h: "100%", maxW: "50vw" }, { fontSize: "17.28px", h: "100%", maxW: "50vw" }],
    ["radius 0 leaves the wrapped component's radius", { borderRadius: 0 }, { fontSize: "17.28px" }],
    ["padding 0 gives 0px", { p: 0, mx: 0 }, { fontSize: "17.28px", p: "0px", mx: "0px" }],
    ["undefined values are left out", { m: undefined, h: undefined }, { fontSize: "17.28px" }],
  ])("%s", (_name, props, expected) => {
    const { styleProps } = convertScaleProps(props as never, 1.08);
    expect(Object.keys(styleProps).sort()).toEqual(Object.keys(expected).sort());
    for (const [k, v] of Object.entries(expected)) {
      if (String(v).endsWith("px")) expect(num(styleProps[k as never])).toBeCloseTo(num(v), 6);
      else expect(styleProps[k as never]).toBe(v);
    }
  });

  it("at scale 0 (not yet measured) every number becomes 0px", () => {
    const { styleProps } = convertScaleProps({ fontSize: 30, h: 50, gap: 4 }, 0);
    expect(styleProps).toEqual({ fontSize: "0px", h: "0px", gap: "0px" });
  });

  it("passes non-design props unchanged, including direction and children", () => {
    const onClick = () => {};
    const { rest } = convertScaleProps({ direction: "row", zIndex: 3, lineClamp: 2, onClick, children: "x" } as never, 2);
    expect(rest).toEqual({ direction: "row", zIndex: 3, lineClamp: 2, onClick, children: "x" });
  });
});
