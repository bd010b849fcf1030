// A list or popover that is closing keeps its box until its closing animation reports its end. A
// busy web view can drop that event; the invisible box then stays over what it covered and takes
// its taps (the next drop-down in a column of them, say). A closed content takes no taps at all.
export const closedTakesNoTaps = { _closed: { pointerEvents: "none" } } as const;
