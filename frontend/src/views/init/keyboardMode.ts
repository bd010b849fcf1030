// The on-screen keyboard's modes and where its panel stands. No React here.

/** `shift` capitalises the next key only; `caps` every letter until switched off. */
export type KeyboardMode = "lower" | "shift" | "caps";

/** The keyboard library's layout name for a mode. */
export const getLayoutName = (mode: KeyboardMode): "default" | "shift" => (mode === "lower" ? "default" : "shift");

/** The mode after a key press (the key's button name as the keyboard library reports it). */
export function getModeAfterKey(mode: KeyboardMode, button: string): KeyboardMode {
  switch (button) {
    case "{enter}":
      return mode;
    case "{shift}":
      return mode === "lower" ? "shift" : "lower";
    case "{lock}":
      return mode === "lower" ? "caps" : "lower";
    case "{space}":
      return "shift";
    default:
      return mode === "shift" ? "lower" : mode;
  }
}

/** The mode after the keyboard's text changed: an empty text starts the next word with a capital. */
export const getModeAfterChange = (mode: KeyboardMode, text: string): KeyboardMode => (text === "" ? "shift" : mode);

/** The mode at an opening: an empty value opens in `shift`, otherwise the field keeps its last mode. */
export const getModeAtOpening = (mode: KeyboardMode, value: string): KeyboardMode => (value === "" ? "shift" : mode);

/** Widest the keyboard panel gets, in pixels. */
export const KEYBOARD_PANEL_WIDTH = 700;
/** Least distance between the panel and the window's left and right edges. */
export const KEYBOARD_EDGE_GAP = 20;

/** The panel's width: at most 700px, and never closer than 20px to both edges. */
export const getKeyboardWidth = (windowWidth: number): number =>
  Math.max(0, Math.min(KEYBOARD_PANEL_WIDTH, windowWidth - 2 * KEYBOARD_EDGE_GAP));

/**
 * The panel's left edge, in pixels from the window's left edge: its centre under the field's
 * centre, but kept 20px inside both edges of the window. Without a field it is centred.
 */
export function getKeyboardLeft(field: { left: number; width: number } | null | undefined, windowWidth: number): number {
  const width = getKeyboardWidth(windowWidth);
  if (!field) return Math.max(0, (windowWidth - width) / 2);
  const centre = field.left + field.width / 2;
  // The panel's own width: narrower than 700px only in a window too narrow for it.
  const left = Math.min(centre - width / 2, windowWidth - width - KEYBOARD_EDGE_GAP);
  return Math.max(KEYBOARD_EDGE_GAP, left);
}
