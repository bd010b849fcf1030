// Glass over the screen's own pictures, as plain functions. A glass panel of this screen stands
// over a background the screen draws itself, so instead of blurring whatever lies behind it on
// every frame (a backdrop filter, costly while the panel moves) it draws a copy of the background
// blurred once, clipped by the panel and placed so that it lines up with the background behind it.
// No React here.

/** The blur of the screen's glass, in CSS pixels. */
export const GLASS_BLUR = 10;

/** How dark a glass panel's tint is (its black's alpha). */
export const GLASS_TINT_ALPHA = 0.3;

/** The alpha of black tints laid one over another: each lets through its share of the rest. */
export const stackedTint = (...alphas: readonly number[]): number =>
  1 - alphas.reduce((through, alpha) => through * (1 - Math.min(Math.max(alpha, 0), 1)), 1);

/**
 * The tint of a grid button, which is glass laid on its panel's glass: its blur of the panel shows
 * the panel's tint once more under its own (a chosen button has no tint of its own). The button
 * draws that tint itself instead of blurring the panel again; the panel under it is already the
 * blurred background.
 */
export const buttonTint = (selected: boolean): string =>
  `rgba(0, 0, 0, ${Number((selected ? GLASS_TINT_ALPHA : stackedTint(GLASS_TINT_ALPHA, GLASS_TINT_ALPHA)).toFixed(4))})`;

/** Where a moving panel stands: its own shift (percent of its width and height) and its scale. */
export interface FrameMotion {
  x: string | number;
  y: string | number;
  scale: number;
}

/** A percent given as "12.5%" or 12.5; anything unreadable counts as no shift. */
export function percentOf(value: string | number): number {
  const number = typeof value === "number" ? value : Number.parseFloat(value);
  return Number.isFinite(number) ? number : 0;
}

/** Below this scale a panel is a speck; its copy stops growing instead of dividing by nearly zero. */
const MIN_SCALE = 0.01;

/**
 * The transform that undoes a panel's own shift and scale (both about the panel's centre), for a box
 * the size of the panel placed where the panel stands: a picture inside it stays where it is on the
 * screen while the panel moves. Percentages are of that box, that is of the panel.
 */
export function counterTransform({ x, y, scale }: FrameMotion): string {
  const s = Number.isFinite(scale) ? Math.max(scale, MIN_SCALE) : 1;
  return `scale(${1 / s}) translate(${0 - percentOf(x)}%, ${0 - percentOf(y)}%)`;
}

export interface Point {
  x: number;
  y: number;
}

export interface Size {
  width: number;
  height: number;
}

/** The boxes a copy is placed from, in CSS pixels, as the layout gives them (transforms left out). */
export interface BackdropBoxes {
  /** The screen box the background layers fill (its padding box). */
  screen: Size;
  /** The moving box's border box, from the screen's padding box; it is the host itself when nothing moves. */
  frameOffset: Point;
  frameSize: Size;
  /** The widths of the moving box's left and top borders. */
  frameBorder: Point;
  /** The clipping host's border box, from the moving box's padding box; zero when it is the moving box. */
  hostOffset: Point;
  /** The widths of the host's left and top borders. */
  hostBorder: Point;
  /** Whether the host is the moving box itself. */
  hostIsFrame: boolean;
}

export interface Rect extends Point, Size {}

export interface BackdropPlacement {
  /** The counter-moving box, from the host's padding box: the moving box's own border box. */
  frame: Rect;
  /** The copy of the background, from the counter-moving box: the screen's padding box. */
  copy: Rect;
}

/** Where the counter-moving box and the copy of the background stand inside a glass host. */
export function getBackdropPlacement(boxes: BackdropBoxes): BackdropPlacement {
  const { screen, frameOffset, frameSize, frameBorder, hostOffset, hostBorder, hostIsFrame } = boxes;
  // The host's padding box, seen from the moving box's border box.
  const hostX = hostIsFrame ? hostBorder.x : frameBorder.x + hostOffset.x + hostBorder.x;
  const hostY = hostIsFrame ? hostBorder.y : frameBorder.y + hostOffset.y + hostBorder.y;
  return {
    frame: { x: 0 - hostX, y: 0 - hostY, width: frameSize.width, height: frameSize.height },
    copy: { x: 0 - frameOffset.x, y: 0 - frameOffset.y, width: screen.width, height: screen.height },
  };
}
