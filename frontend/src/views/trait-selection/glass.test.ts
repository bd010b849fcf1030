import { describe, expect, it } from "vitest";
import { buttonTint, counterTransform, getBackdropPlacement, percentOf, stackedTint, type BackdropBoxes, type FrameMotion } from "./glass";
import { panelTargets } from "./traitSelection";

// 2-D affine maps as [a, b, c, d, e, f]: (x, y) -> (a x + c y + e, b x + d y + f).
type Affine = [number, number, number, number, number, number];
const compose = (m: Affine, n: Affine): Affine => [
  m[0] * n[0] + m[2] * n[1], m[1] * n[0] + m[3] * n[1],
  m[0] * n[2] + m[2] * n[3], m[1] * n[2] + m[3] * n[3],
  m[0] * n[4] + m[2] * n[5] + m[4], m[1] * n[4] + m[3] * n[5] + m[5],
];
const translate = (x: number, y: number): Affine => [1, 0, 0, 1, x, y];
const scaling = (s: number): Affine => [s, 0, 0, s, 0, 0];
/** A CSS transform list about an origin, as the browser applies it to a box of the given size. */
function cssTransform(list: string, size: { width: number; height: number }): Affine {
  let m: Affine = [1, 0, 0, 1, 0, 0];
  for (const [, name, args] of list.matchAll(/(\w+)\(([^)]*)\)/g)) {
    const parts = args.split(",").map((part) => part.trim());
    const length = (part: string, of: number) => (part.endsWith("%") ? (Number.parseFloat(part) / 100) * of : Number.parseFloat(part));
    if (name === "scale") m = compose(m, scaling(Number(parts[0])));
    else if (name === "translate") m = compose(m, translate(length(parts[0], size.width), length(parts[1] ?? "0", size.height)));
    else throw new Error(`unexpected ${name}`);
  }
  const origin = { x: size.width / 2, y: size.height / 2 };
  return compose(translate(origin.x, origin.y), compose(m, translate(-origin.x, -origin.y)));
}
/** How the animation library draws a panel's shift and scale: translateX, translateY, then scale. */
const panelTransform = ({ x, y, scale }: FrameMotion) =>
  `translate(${typeof x === "number" ? `${x}%` : x}, ${typeof y === "number" ? `${y}%` : y}) scale(${scale})`;
const apply = (m: Affine, x: number, y: number) => ({ x: m[0] * x + m[2] * y + m[4], y: m[1] * x + m[3] * y + m[5] });

describe("the copy inside a moving panel stays where the background is", () => {
  const between = (a: FrameMotion, b: FrameMotion, t: number): FrameMotion => ({
    x: `${percentOf(a.x) + (percentOf(b.x) - percentOf(a.x)) * t}%`,
    y: `${percentOf(a.y) + (percentOf(b.y) - percentOf(a.y)) * t}%`,
    scale: a.scale + (b.scale - a.scale) * t,
  });
  const cases: [string, FrameMotion][] = [
    ...Object.entries(panelTargets).map(([name, target]): [string, FrameMotion] => [`at ${name}`, target]),
    ["a third of the way from current to complete", between(panelTargets.current, panelTargets.complete, 1 / 3)],
    ["half way from pending to current", between(panelTargets.pending, panelTargets.current, 0.5)],
    ["numbers instead of percent texts", { x: -40, y: 7.5, scale: 0.75 }],
  ];
  it.each(cases)("%s", (_, motion) => {
    for (const size of [{ width: 902, height: 486 }, { width: 676.5, height: 364.5 }]) {
      const panel = cssTransform(panelTransform(motion), size);
      const counter = cssTransform(counterTransform(motion), size);
      for (const [x, y] of [[0, 0], [size.width, 0], [size.width / 3, size.height], [-250, 800]]) {
        const seen = apply(compose(panel, counter), x, y);
        expect(seen.x).toBeCloseTo(x, 6);
        expect(seen.y).toBeCloseTo(y, 6);
      }
    }
  });
});

describe("counterTransform on values it cannot use", () => {
  it.each([
    ["a scale of zero stays finite", { x: "0%", y: "0%", scale: 0 }, "scale(100) translate(0%, 0%)"],
    ["a negative scale counts as the smallest", { x: "0%", y: "0%", scale: -2 }, "scale(100) translate(0%, 0%)"],
    ["a scale that is not a number counts as none", { x: "10%", y: "0%", scale: Number.NaN }, "scale(1) translate(-10%, 0%)"],
    ["unreadable shifts count as none", { x: "left", y: "", scale: 1 }, "scale(1) translate(0%, 0%)"],
    ["an infinite shift counts as none", { x: Number.POSITIVE_INFINITY, y: "-20%", scale: 1 }, "scale(1) translate(0%, 20%)"],
  ])("%s", (_, motion, expected) => {
    expect(counterTransform(motion as FrameMotion)).toBe(expected);
  });
});

describe("getBackdropPlacement", () => {
  const boxes = (over: Partial<BackdropBoxes>): BackdropBoxes => ({
    screen: { width: 1920, height: 1080 },
    frameOffset: { x: 906, y: 297 },
    frameSize: { width: 902, height: 486 },
    frameBorder: { x: 0, y: 0 },
    hostOffset: { x: 0, y: 0 },
    hostBorder: { x: 0, y: 0 },
    hostIsFrame: true,
    ...over,
  });
  it.each([
    ["a panel that is its own glass", boxes({}),
      { frame: { x: 0, y: 0, width: 902, height: 486 }, copy: { x: -906, y: -297, width: 1920, height: 1080 } }],
    ["a button inside a moving panel", boxes({ hostIsFrame: false, hostOffset: { x: 32, y: 140 } }),
      { frame: { x: -32, y: -140, width: 902, height: 486 }, copy: { x: -906, y: -297, width: 1920, height: 1080 } }],
    ["borders of both push the host's inside further in", boxes({ hostIsFrame: false, hostOffset: { x: 32, y: 140 }, frameBorder: { x: 1, y: 2 }, hostBorder: { x: 2, y: 3 } }),
      { frame: { x: -35, y: -145, width: 902, height: 486 }, copy: { x: -906, y: -297, width: 1920, height: 1080 } }],
    ["a host with a border of its own, nothing moving", boxes({ hostBorder: { x: 2, y: 2 } }),
      { frame: { x: -2, y: -2, width: 902, height: 486 }, copy: { x: -906, y: -297, width: 1920, height: 1080 } }],
  ])("%s", (_, given, expected) => {
    expect(getBackdropPlacement(given)).toEqual(expected);
  });
});

describe("tints of glass on glass", () => {
  it.each([
    ["one tint is itself", [0.3], 0.3],
    ["two panels' tints", [0.3, 0.3], 0.51],
    ["a clear layer adds nothing", [0.3, 0], 0.3],
    ["an opaque layer lets nothing through", [0.3, 1], 1],
    ["alphas out of range count as their nearest bound", [-0.5, 1.5], 1],
    ["no tint", [], 0],
  ])("%s", (_, alphas, expected) => {
    expect(stackedTint(...alphas)).toBeCloseTo(expected, 9);
  });

  it.each([
    [false, "rgba(0, 0, 0, 0.51)"],
    [true, "rgba(0, 0, 0, 0.3)"],
  ])("a grid button chosen %s is tinted %s", (selected, expected) => {
    expect(buttonTint(selected)).toBe(expected);
  });
});
