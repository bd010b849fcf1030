// Overlays mount in the document body through portals, but React still bubbles their events
// up the component tree, into whatever rendered the overlay. A tappable row that opens a
// dialog would then see the dialog's own taps and open it again.
//
// Calling `stopPropagation()` on the React event would also stop the browser event, and the
// library dismisses overlays on touch by listening for the click on the document: a tap
// outside a dialog would no longer close it. So only the React side is stopped here, the
// same way React marks an event itself.
import type { SyntheticEvent } from "react";

const stopped = () => true;

export function stopTreePropagation(event: SyntheticEvent): void {
  event.isPropagationStopped = stopped;
}

/** Handlers that keep pointer, mouse, touch and click events of a subtree out of its React ancestors. */
export const treeEventBarrier = {
  onClick: stopTreePropagation,
  onPointerDown: stopTreePropagation,
  onPointerUp: stopTreePropagation,
  onMouseDown: stopTreePropagation,
  onMouseUp: stopTreePropagation,
  onTouchStart: stopTreePropagation,
  onTouchEnd: stopTreePropagation,
} as const;
