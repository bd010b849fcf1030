import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { renderWithKit } from "@/components/overlays/renderWithKit";
import { toaster } from "@/components/overlays/toaster";
import { setCloudBinding } from "@/utils/cloud/binding";
import { createFakeCloud, type FakeCloud } from "@/utils/cloud/fake";
import { CloudError } from "@/utils/cloud/errors";
import { SignIn } from "./SignIn";

let fake: FakeCloud;
let toasts: { type?: string; title?: unknown }[];
beforeEach(() => {
  fake = createFakeCloud();
  fake.accounts.push({ uid: "u1", email: "op@x.test", password: "secret" });
  setCloudBinding(fake.binding);
  toasts = [];
  vi.spyOn(toaster, "create").mockImplementation((data) => {
    toasts.push({ type: data.type, title: data.title });
    return "id";
  });
});
afterEach(() => {
  setCloudBinding(undefined);
  vi.restoreAllMocks();
});

const setup = () => {
  const user = userEvent.setup();
  renderWithKit(<SignIn />);
  return {
    user,
    email: screen.getByPlaceholderText("Enter email..."),
    password: screen.getByPlaceholderText("Enter password..."),
    get logIn() {
      return screen.getByRole("button", { name: "Log in" });
    },
    get forgot() {
      return screen.getByRole("button", { name: "Forgot Password?" });
    },
  };
};

describe("the form", () => {
  it.each([
    ["no point after the at sign", "op@x", "pw", false],
    ["an empty password", "op@x.test", "", false],
    ["a well-formed address and a password", "op@x.test", "p", true],
  ])("Log in with %s is enabled: %s", async (_name, emailText, passwordText, enabled) => {
    const view = setup();
    await view.user.type(view.email, emailText);
    if (passwordText) await view.user.type(view.password, passwordText);
    expect(view.logIn.hasAttribute("disabled")).toBe(!enabled);
    expect(view.forgot.hasAttribute("disabled")).toBe(emailText !== "op@x.test");
  });

  it("a wrong password shows Invalid credentials and keeps both fields", async () => {
    const { user, email, password, ...view } = setup();
    await user.type(email, "op@x.test");
    await user.type(password, "wrong");
    await user.click(view.logIn);
    await waitFor(() => expect(toasts).toEqual([{ type: "error", title: "Invalid credentials" }]));
    expect(email).toHaveValue("op@x.test");
    expect(password).toHaveValue("wrong");
  });

  it("Enter in the password field signs in, even while Log in is disabled", async () => {
    const signIn = vi.spyOn(fake.binding.auth, "signIn");
    const { user, email, password, ...view } = setup();
    await user.type(email, "op@x");
    await user.type(password, "secret");
    expect(view.logIn).toBeDisabled();
    await user.type(password, "{Enter}");
    expect(signIn).toHaveBeenCalledWith("op@x", "secret");
    await waitFor(() => expect(toasts).toEqual([{ type: "error", title: "Invalid credentials" }]));
  });

  it("an unexpected failure shows the generic toast and logs the error", async () => {
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    vi.spyOn(fake.binding.auth, "signIn").mockRejectedValue(new CloudError("auth/network-request-failed"));
    const { user, email, password, ...view } = setup();
    await user.type(email, "op@x.test");
    await user.type(password, "secret");
    await user.click(view.logIn);
    await waitFor(() => expect(toasts).toEqual([{ type: "error", title: "An error occurred" }]));
    expect(logged).toHaveBeenCalled();
  });
});

describe("Forgot Password?", () => {
  it("for a known address shows Email Sent once the mail is sent, with the success toast", async () => {
    const { user, email, ...view } = setup();
    await user.type(email, "op@x.test");
    await user.click(view.forgot);
    expect(await screen.findByText("Email Sent")).toBeInTheDocument();
    expect(screen.getByText("Check your email and open the link we sent to continue.")).toBeInTheDocument();
    expect(screen.queryByPlaceholderText("Enter email...")).toBeNull();
    expect(fake.resetMails).toEqual(["op@x.test"]);
    expect(toasts).toEqual([{ type: "success", title: "Password reset email sent" }]);
  });

  it.each([
    ["an address without an account", "nobody@x.test", undefined, "Could not find an account with that email"],
    ["a send that fails", "op@x.test", "auth/too-many-requests", "Too many attempts. Try again later"],
  ])("for %s shows its error and stays on the form", async (_name, address, failure, title) => {
    if (failure) vi.spyOn(fake.binding.auth, "sendPasswordReset").mockRejectedValue(new CloudError(failure));
    const { user, email, ...view } = setup();
    await user.type(email, address);
    await user.click(view.forgot);
    await waitFor(() => expect(toasts).toEqual([{ type: "error", title }]));
    expect(screen.queryByText("Email Sent")).toBeNull();
    expect(email).toHaveValue(address);
  });
});
