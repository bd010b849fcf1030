// A disc of colour blurred by a Gaussian filter, drawn as a radial gradient instead: the same soft
// blob without a filter, which a software compositor would otherwise apply again on every frame of
// any animation on the page. No React here.

export type BlurredDisc = {
  /** The disc's diameter (a CSS length, e.g. "50vh"). */
  size: string;
  /** The blur's radius (standard deviation) in pixels. */
  blurPx: number;
  /** The colour as "#RRGGBB". */
  color: string;
};

const rgba = (hex: string, alpha: number) => {
  const n = Number.parseInt(hex.slice(1), 16);
  return `rgba(${(n >> 16) & 255}, ${(n >> 8) & 255}, ${n & 255}, ${Number(alpha.toFixed(3))})`;
};

// Profile of a blurred disc edge: the share of the colour left at distances from the disc's rim, in
// blur radii (the normal distribution's tail at that many standard deviations).
const RIM_PROFILE: [offset: number, share: number][] = [
  [-2, 0.98], [-1, 0.84], [0, 0.5], [1, 0.16], [2, 0.02], [3, 0],
];

/**
 * The box and background of the blob: the box reaches three blur radii beyond the disc on every
 * side (a negative margin keeps its centre where the disc's was); the gradient's stops follow the
 * blurred rim. `peak` is the colour's share at the centre (a wide blur over a small disc is fainter).
 */
export function blurredDiscStyle({ size, blurPx, color }: BlurredDisc, peak = 1) {
  const reach = 3 * blurPx;
  const stops = RIM_PROFILE.map(([offset, share]) => {
    const at = `max(0px, calc(${size} / 2 + ${offset * blurPx}px))`;
    return `${rgba(color, peak * share)} ${at}`;
  });
  return {
    width: `calc(${size} + ${2 * reach}px)`,
    height: `calc(${size} + ${2 * reach}px)`,
    margin: `-${reach}px`,
    background: `radial-gradient(circle closest-side, ${rgba(color, peak)} 0px, ${stops.join(", ")})`,
  };
}
