import { describe, expect, it } from "vitest";
import { blurPixels, boxSize, coverRect } from "./blur";

/** An opaque picture of one colour with a white dot at (x, y) on black when `dot` is given. */
function picture(width: number, height: number, fill: [number, number, number, number], dot?: { x: number; y: number }) {
  const pixels = new Uint8ClampedArray(width * height * 4);
  for (let i = 0; i < width * height; i++) pixels.set(fill, i * 4);
  if (dot) pixels.set([255, 255, 255, 255], (dot.y * width + dot.x) * 4);
  return pixels;
}

const at = (pixels: Uint8ClampedArray, width: number, x: number, y: number) => Array.from(pixels.slice((y * width + x) * 4, (y * width + x) * 4 + 4));

describe("blurPixels", () => {
  it.each([
    [1.5, "across"], [2, "across"], [2.5, "across"], [4, "across"], [2, "down"], [2.5, "down"], [4, "down"],
  ] as const)("spreads a line as a Gaussian of deviation %s would, centred on it (%s)", (sigma, way) => {
    const size = 61;
    // A white line through the middle, upright when measured across, lying when measured down.
    const pixels = picture(size, size, [0, 0, 0, 255]);
    for (let i = 0; i < size; i++) pixels.set([255, 255, 255, 255], (way === "across" ? i * size + 30 : 30 * size + i) * 4);
    const blurred = blurPixels(pixels, size, size, sigma);
    const profile = Array.from({ length: size }, (_, i) => blurred[(way === "across" ? 30 * size + i : i * size + 30) * 4]);
    const total = profile.reduce((sum, value) => sum + value, 0);
    const mean = profile.reduce((sum, value, i) => sum + value * i, 0) / total;
    const deviation = Math.sqrt(profile.reduce((sum, value, i) => sum + value * (i - 30) ** 2, 0) / total);
    expect(mean).toBeCloseTo(30, 1);
    expect(deviation).toBeGreaterThan(sigma * 0.9);
    expect(deviation).toBeLessThan(sigma * 1.1);
    // Nothing is lost inside the picture (rounding to bytes aside), and it stays symmetric.
    expect(Math.abs(total - 255)).toBeLessThan(255 * 0.03);
    for (let d = 1; d < 10; d++) expect(Math.abs(profile[30 - d] - profile[30 + d])).toBeLessThanOrEqual(1);
    // The other way nothing moves: the line is as bright along its whole length.
    const along = Array.from({ length: size - 20 }, (_, i) => blurred[(way === "across" ? (i + 10) * size + 30 : 30 * size + i + 10) * 4]);
    expect(new Set(along).size).toBe(1);
  });

  it("keeps a plain picture's colour, fading only its edges into the transparency past them", () => {
    const width = 40;
    const height = 30;
    const blurred = blurPixels(picture(width, height, [200, 100, 50, 255]), width, height, 2.5);
    expect(at(blurred, width, 20, 15)).toEqual([200, 100, 50, 255]);
    const corner = at(blurred, width, 0, 0);
    const edge = at(blurred, width, 0, 15);
    expect(corner[3]).toBeLessThan(edge[3]);
    expect(edge[3]).toBeLessThan(255);
    expect(edge[3]).toBeGreaterThan(64);
    // The colour of a half-transparent edge is the picture's, not darkened by the transparency.
    for (const pixel of [corner, edge]) {
      expect(Math.abs(pixel[0] - 200)).toBeLessThanOrEqual(2);
      expect(Math.abs(pixel[1] - 100)).toBeLessThanOrEqual(2);
      expect(Math.abs(pixel[2] - 50)).toBeLessThanOrEqual(2);
    }
  });

  it("with carried-on edges keeps a plain picture whole to its edges, and an edge's colour stays its own", () => {
    const width = 40;
    const height = 30;
    const plain = blurPixels(picture(width, height, [200, 100, 50, 255]), width, height, 2.5, "extend");
    for (const [x, y] of [[0, 0], [0, 15], [39, 29], [20, 15]]) expect(at(plain, width, x, y)).toEqual([200, 100, 50, 255]);
    // Black on the left half, white on the right: the far left stays black, as no white lies past it.
    const halves = picture(width, height, [0, 0, 0, 255]);
    for (let y = 0; y < height; y++) for (let x = 20; x < width; x++) halves.set([255, 255, 255, 255], (y * width + x) * 4);
    const blurred = blurPixels(halves, width, height, 2.5, "extend");
    expect(at(blurred, width, 0, 0)).toEqual([0, 0, 0, 255]);
    expect(at(blurred, width, 39, 29)).toEqual([255, 255, 255, 255]);
    expect(at(blurred, width, 19, 15)[0]).toBeGreaterThan(60);
    expect(at(blurred, width, 19, 15)[0]).toBeLessThan(195);
  });

  it("leaves the pixels as they are with no blur", () => {
    const pixels = picture(5, 4, [10, 20, 30, 255], { x: 2, y: 1 });
    expect(Array.from(blurPixels(pixels, 5, 4, 0))).toEqual(Array.from(pixels));
    expect(Array.from(blurPixels(pixels, 5, 4, 0, "extend"))).toEqual(Array.from(pixels));
  });
});

describe("boxSize", () => {
  it.each([[0, 1], [0.2, 1], [2, 4], [2.5, 5], [10, 19]])("for a deviation of %s is %s", (sigma, size) => {
    expect(boxSize(sigma)).toBe(size);
  });
});

describe("coverRect", () => {
  it.each([
    ["a wide picture in a tall box: height fills, sides cut", { width: 200, height: 100 }, { width: 100, height: 100 }, { x: -50, y: 0, width: 200, height: 100 }],
    ["a tall picture in a wide box: width fills, top and bottom cut", { width: 100, height: 400 }, { width: 200, height: 100 }, { x: 0, y: -350, width: 200, height: 800 }],
    ["a small picture grows", { width: 10, height: 10 }, { width: 30, height: 20 }, { x: 0, y: -5, width: 30, height: 30 }],
    ["the same shape fills exactly", { width: 1366, height: 1024 }, { width: 683, height: 512 }, { x: 0, y: 0, width: 683, height: 512 }],
  ])("%s", (_, picture, box, rect) => {
    const got = coverRect(picture, box);
    for (const key of ["x", "y", "width", "height"] as const) expect(got[key]).toBeCloseTo(rect[key], 6);
  });
});
