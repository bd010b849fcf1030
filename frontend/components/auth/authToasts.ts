// Toasts of the sign-in screen.
import { toaster } from "@/components/overlays/toaster";
import { authErrorTitle, isUnexpectedAuthError, resetErrorTitle, RESET_SENT_TITLE } from "./authErrors";

export function showAuthError(error: unknown, title = authErrorTitle(error)): void {
  if (isUnexpectedAuthError(error)) console.error(error);
  toaster.create({ type: "error", title });
}

export function showResetError(error: unknown): void {
  showAuthError(error, resetErrorTitle(error));
}

export function showResetSent(): void {
  toaster.create({ type: "success", title: RESET_SENT_TITLE });
}
