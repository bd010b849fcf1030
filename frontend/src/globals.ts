// Page-wide constants of the kiosk.

/** Milliseconds of one screen fade. */
export const SCREEN_TRANSITION = 500;

/** Named durations (ms) of panel and background animations. */
export enum AnimationDuration {
  fast = 200,
  med = 400,
  slow = 800,
}

/** Default corner radius of glass panels, in design units. */
export const panelRadius = 36;

/** Inner padding of question panels, in design units. */
export const panelPadding = 30;
