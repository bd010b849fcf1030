// The words shown for a failed sign-in, reset or lookup, chosen by the error's code. No React here.
import { errorCode } from "@/utils/cloud/errors";

const titles: Record<string, string> = {
  "auth/invalid-credential": "Invalid credentials",
  // The account service gives these two instead where enumeration protection is off.
  "auth/wrong-password": "Invalid credentials",
  "auth/user-not-found": "Invalid credentials",
  "auth/invalid-email": "Invalid email address",
  "auth/missing-email": "Please enter an email address",
  "auth/missing-password": "Please enter a password",
  "auth/too-many-requests": "Too many attempts. Try again later",
};

export const GENERIC_ERROR_TITLE = "An error occurred";
export const NO_ACCOUNT_TITLE = "Could not find an account with that email";
export const RESET_SENT_TITLE = "Password reset email sent";

/** The toast title for an error; undefined codes get the generic title. */
export function authErrorTitle(error: unknown): string {
  const code = errorCode(error);
  return (code && titles[code]) || GENERIC_ERROR_TITLE;
}

/** Whether the title is the generic one, whose error also goes to the console. */
export const isUnexpectedAuthError = (error: unknown): boolean => authErrorTitle(error) === GENERIC_ERROR_TITLE;

/** A failed password-reset send: an unknown address has its own words. */
export function resetErrorTitle(error: unknown): string {
  return errorCode(error) === "auth/user-not-found" ? NO_ACCOUNT_TITLE : authErrorTitle(error);
}
