// The page's toast store. Every setting the kiosk relies on is written out, so that a library
// upgrade cannot move toasts, change how many show or how long they stay.
import { createToaster } from "@chakra-ui/react";
import { getToastDuration } from "./toastDuration";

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

type ToastOptions = Parameters<typeof toaster.create>[0];

// Display time by type, an explicit `duration` winning.
const withDuration = (data: ToastOptions, type = data.type): ToastOptions => ({
  ...data,
  duration: getToastDuration(type, data.duration),
});

const libCreate = toaster.create;
toaster.create = (data) => libCreate(withDuration(data));
for (const type of ["success", "error", "info", "warning", "loading"] as const) {
  const shortcut = toaster[type];
  toaster[type] = (data) => shortcut(withDuration(data, type));
}
