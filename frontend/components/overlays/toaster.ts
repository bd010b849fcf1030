// The page's toast store. Every setting the kiosk relies on is written out, so that a library
// upgrade cannot move toasts, change how many show or how long they stay.
import { createToaster } from "@chakra-ui/react";
import { getToastDuration } from "./toastDuration";
import { decorateToastCreation, type ToastOptions } from "./toastCreation";

export const toaster = createToaster({
  placement: "bottom",
  pauseOnPageIdle: true,
  max: 24,
  gap: 16,
  offsets: "1rem",
  removeDelay: 200,
  hotkey: ["altKey", "KeyT"],
  overlap: false,
});

// Display time by type, an explicit `duration` winning; a request without a type is `info`.
const withDuration = (data: ToastOptions, type = data.type ?? "info"): ToastOptions => ({
  ...data,
  type,
  duration: getToastDuration(type, data.duration),
});

const isPageHidden = () => typeof document !== "undefined" && document.visibilityState === "hidden";

decorateToastCreation(toaster, withDuration, (id) => {
  if (isPageHidden()) toaster.pause(id);
});

/**
 * Pauses every toast's timer while the page is hidden and resumes them when it is shown
 * again. The library's own `pauseOnPageIdle` sends events its toast area does not handle,
 * so the area follows the page's visibility through the store instead. Returns the unsubscribe.
 */
export function pauseToastsWhilePageHidden(doc: Document = document): () => void {
  const follow = () => (doc.visibilityState === "hidden" ? toaster.pause() : toaster.resume());
  doc.addEventListener("visibilitychange", follow);
  return () => doc.removeEventListener("visibilitychange", follow);
}
