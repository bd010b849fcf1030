// The scale rule of the visitor screens: one design unit is a thousandth of the height of the
// largest 1366:1024 box that fits the window. The screens fill the window; the box only sets the scale.

export const appRatio = 1366 / 1024;

export interface Dimensions {
  height: number;
  width: number;
}

/** Height in pixels of the largest 1366:1024 box that fits a window of the given size. */
export function getUsableHeight({ height, width }: Dimensions): number {
  if (!height) return 0;
  return width / height > appRatio ? height : width / appRatio;
}

/** Pixels per design unit. */
export function getScale(dimensions: Dimensions): number {
  return getUsableHeight(dimensions) / 1000;
}
