// A list, popover or dialog that is closing keeps its box until its closing animation reports its end. A
// busy web view can drop that event; the invisible box then stays over what it covered and takes
// its taps (the next drop-down in a column of them, say, or a whole screen behind a dialog's backdrop).
// So the positioner around the content never takes taps itself, and the content (and a dialog's
// backdrop) takes them only while it is open.
export const positionerTakesNoTaps = { pointerEvents: "none" } as const;
export const contentTakesTapsWhileOpen = { pointerEvents: "auto", _closed: { pointerEvents: "none" } } as const;
