import { describe, expect, it } from "vitest";
import { authErrorTitle, isUnexpectedAuthError, resetErrorTitle } from "./authErrors";

const err = (code?: string) => Object.assign(new Error("x"), code ? { code } : {});

describe("sign-in error titles", () => {
  it.each([
    ["auth/invalid-credential", "Invalid credentials"],
    ["auth/wrong-password", "Invalid credentials"],
    ["auth/user-not-found", "Invalid credentials"],
    ["auth/invalid-email", "Invalid email address"],
    ["auth/missing-email", "Please enter an email address"],
    ["auth/missing-password", "Please enter a password"],
    ["auth/too-many-requests", "Too many attempts. Try again later"],
    ["auth/network-request-failed", "An error occurred"],
    [undefined, "An error occurred"],
  ])("%s shows %s", (code, title) => {
    expect(authErrorTitle(err(code))).toBe(title);
  });

  it("only the generic title counts as unexpected", () => {
    expect(isUnexpectedAuthError(err("auth/invalid-credential"))).toBe(false);
    expect(isUnexpectedAuthError("a thrown text")).toBe(true);
  });
});

describe("password-reset error titles", () => {
  it.each([
    ["auth/user-not-found", "Could not find an account with that email"],
    ["auth/invalid-email", "Invalid email address"],
    ["auth/too-many-requests", "Too many attempts. Try again later"],
    ["internal", "An error occurred"],
  ])("%s shows %s", (code, title) => {
    expect(resetErrorTitle(err(code))).toBe(title);
  });
});
