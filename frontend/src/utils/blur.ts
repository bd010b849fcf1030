// The glass's blur computed once per picture, as plain functions: software drawing would blur a
// filtered copy again on every frame a panel moves or a background fades. No DOM here.

/** How much smaller than the screen the pre-blurred copy is drawn: the blur leaves no detail to lose. */
export const BLUR_DOWNSCALE = 4;

/**
 * The three box sizes whose repeated average stands in for a Gaussian of this standard deviation
 * (the usual three-box approximation that SVG and CSS blur use).
 */
export function boxSize(sigma: number): number {
  return sigma > 0 ? Math.max(1, Math.floor((sigma * 3 * Math.sqrt(2 * Math.PI)) / 4 + 0.5)) : 1;
}

/**
 * One box average along rows (or columns) of premultiplied RGBA, with transparent pixels past the
 * edges. `lead` is how many pixels before the centre the box takes.
 */
function boxPass(source: Float32Array, target: Float32Array, width: number, height: number, size: number, lead: number, horizontal: boolean) {
  const lines = horizontal ? height : width;
  const length = horizontal ? width : height;
  const step = horizontal ? 4 : width * 4;
  const lineStep = horizontal ? width * 4 : 4;
  const sums = new Float64Array(4);
  for (let line = 0; line < lines; line++) {
    const base = line * lineStep;
    sums.fill(0);
    // The window for position i is [i - lead, i - lead + size - 1].
    for (let k = -lead; k < size - lead - 1; k++) {
      if (k < 0 || k >= length) continue;
      const at = base + k * step;
      for (let c = 0; c < 4; c++) sums[c] += source[at + c];
    }
    for (let i = 0; i < length; i++) {
      const enter = i - lead + size - 1;
      if (enter >= 0 && enter < length) {
        const at = base + enter * step;
        for (let c = 0; c < 4; c++) sums[c] += source[at + c];
      }
      const out = base + i * step;
      for (let c = 0; c < 4; c++) target[out + c] = sums[c] / size;
      const leave = i - lead;
      if (leave >= 0 && leave < length) {
        const at = base + leave * step;
        for (let c = 0; c < 4; c++) sums[c] -= source[at + c];
      }
    }
  }
}

/** The pixels with `margin` more on every side, each edge pixel carried on over it. */
function withEdgesCarried(pixels: Uint8ClampedArray, width: number, height: number, margin: number): Uint8ClampedArray {
  const wide = width + 2 * margin;
  const out = new Uint8ClampedArray(wide * (height + 2 * margin) * 4);
  for (let y = 0; y < height + 2 * margin; y++) {
    const from = Math.min(height - 1, Math.max(0, y - margin)) * width;
    for (let x = 0; x < wide; x++) {
      const at = (from + Math.min(width - 1, Math.max(0, x - margin))) * 4;
      out.set(pixels.subarray(at, at + 4), (y * wide + x) * 4);
    }
  }
  return out;
}

/** The `width` × `height` pixels at (margin, margin) of a picture `margin` wider on every side. */
function inner(pixels: Uint8ClampedArray, width: number, height: number, margin: number): Uint8ClampedArray {
  const wide = width + 2 * margin;
  const out = new Uint8ClampedArray(width * height * 4);
  for (let y = 0; y < height; y++) {
    const at = ((y + margin) * wide + margin) * 4;
    out.set(pixels.subarray(at, at + width * 4), y * width * 4);
  }
  return out;
}

/**
 * A Gaussian blur of straight-alpha RGBA pixels (as a canvas gives them); returns new pixels. Past
 * the edges is transparency, as a CSS blur of a box has, or with `edges` "extend" the edge pixels
 * carried on, as a backdrop blur over a picture that covers the screen shows.
 */
export function blurPixels(
  pixels: Uint8ClampedArray, width: number, height: number, sigma: number, edges: "transparent" | "extend" = "transparent",
): Uint8ClampedArray {
  if (edges === "extend" && sigma > 0) {
    // A margin wider than the blur reaches, cut away again.
    const margin = Math.ceil(3 * sigma) + 1;
    const blurred = blurPixels(withEdgesCarried(pixels, width, height, margin), width + 2 * margin, height + 2 * margin, sigma);
    return inner(blurred, width, height, margin);
  }
  const count = width * height;
  let a = new Float32Array(count * 4);
  for (let i = 0; i < count; i++) {
    const alpha = pixels[i * 4 + 3] / 255;
    a[i * 4] = pixels[i * 4] * alpha;
    a[i * 4 + 1] = pixels[i * 4 + 1] * alpha;
    a[i * 4 + 2] = pixels[i * 4 + 2] * alpha;
    a[i * 4 + 3] = pixels[i * 4 + 3];
  }
  let b = new Float32Array(count * 4);
  const size = boxSize(sigma);
  if (sigma > 0) {
    // An odd size averages about the pixel three times; an even one shifts half a pixel each way
    // and ends with one a pixel wider about the centre.
    const half = size >> 1;
    const leads = size % 2 ? [half, half, half] : [half, half - 1, half];
    const sizes = size % 2 ? [size, size, size] : [size, size, size + 1];
    for (const horizontal of [true, false]) {
      for (let pass = 0; pass < 3; pass++) {
        boxPass(a, b, width, height, sizes[pass], leads[pass], horizontal);
        [a, b] = [b, a];
      }
    }
  }
  const out = new Uint8ClampedArray(count * 4);
  for (let i = 0; i < count; i++) {
    const alpha = a[i * 4 + 3];
    const unmultiply = alpha > 0 ? 255 / alpha : 0;
    out[i * 4] = a[i * 4] * unmultiply;
    out[i * 4 + 1] = a[i * 4 + 1] * unmultiply;
    out[i * 4 + 2] = a[i * 4 + 2] * unmultiply;
    out[i * 4 + 3] = alpha;
  }
  return out;
}

export interface DrawRect {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** Where a picture stands in a box it covers, centred (CSS `background-size: cover`). */
export function coverRect(picture: { width: number; height: number }, box: { width: number; height: number }): DrawRect {
  const scale = Math.max(box.width / picture.width, box.height / picture.height);
  const width = picture.width * scale;
  const height = picture.height * scale;
  return { x: (box.width - width) / 2, y: (box.height - height) / 2, width, height };
}
