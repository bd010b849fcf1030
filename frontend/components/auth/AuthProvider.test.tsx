import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { renderWithKit } from "@/components/overlays/renderWithKit";
import { toaster } from "@/components/overlays/toaster";
import { useCurrentUser } from "@/utils/auth/context";
import { makeUserDisplayName } from "@/utils/auth/currentUser";
import { setCloudBinding } from "@/utils/cloud/binding";
import { createFakeCloud, type FakeCloud } from "@/utils/cloud/fake";
import { holdDoc, releaseHeldDocs } from "@/utils/cloud/db";
import { AuthProvider } from "./AuthProvider";
import { usePermission } from "./workspace";

let fake: FakeCloud;
const operator = { uid: "u1", email: "op@x.test", password: "secret" };
beforeEach(() => {
  fake = createFakeCloud();
  fake.accounts.push(operator);
  setCloudBinding(fake.binding);
  vi.spyOn(toaster, "create").mockReturnValue("id");
});
afterEach(() => {
  setCloudBinding(undefined);
  vi.restoreAllMocks();
});

function Kiosk() {
  const user = useCurrentUser();
  const permission = usePermission();
  if (user === undefined) return <p>kiosk: user pending</p>;
  return (
    <p>
      kiosk: {makeUserDisplayName(user)} admin={String(user?.isAdmin)} areas={Object.keys(permission).length}
    </p>
  );
}

const renderGate = () => renderWithKit(<AuthProvider><Kiosk /></AuthProvider>);

describe("the gate", () => {
  it("a persisted sign-in shows the logo, then the kiosk, never the form", async () => {
    fake.setAccount(operator);
    fake.setDoc("users", "u1", { email: "op@x.test", name: "Operator" });
    fake.holdClaims = true;
    renderGate();
    await act(async () => {});
    expect(screen.getByAltText("tessarine logo")).toBeInTheDocument();
    expect(screen.queryByPlaceholderText("Enter email...")).toBeNull();
    act(() => fake.releaseClaims());
    expect(await screen.findByText("kiosk: Operator admin=false areas=0")).toBeInTheDocument();
    expect(screen.queryByPlaceholderText("Enter email...")).toBeNull();
  });

  it("signed out shows the form; a successful sign-in opens the kiosk without a reload", async () => {
    renderGate();
    const email = await screen.findByPlaceholderText("Enter email...");
    const user = userEvent.setup();
    await user.type(email, "op@x.test");
    await user.type(screen.getByPlaceholderText("Enter password..."), "secret");
    await user.click(screen.getByRole("button", { name: "Log in" }));
    // No user document: the account passes with its e-mail as display name.
    expect(await screen.findByText("kiosk: op@x.test admin=false areas=0")).toBeInTheDocument();
  });

  it("takes the administrator flag from the token, never from the user document", async () => {
    fake.setDoc("users", "u1", { email: "op@x.test", isAdmin: true });
    fake.setAccount(operator);
    renderGate();
    expect(await screen.findByText(/admin=false/)).toBeInTheDocument();
    act(() => fake.setAccount({ ...operator, claims: { admin: true } }));
    expect(await screen.findByText(/admin=true/)).toBeInTheDocument();
  });

  it("follows the user's own document and falls back to the account when it goes", async () => {
    fake.setAccount(operator);
    fake.setDoc("users", "u1", { email: "op@x.test", name: "Before" });
    renderGate();
    expect(await screen.findByText(/kiosk: Before/)).toBeInTheDocument();
    act(() => fake.setDoc("users", "u1", { email: "op@x.test", name: "After" }));
    expect(await screen.findByText(/kiosk: After/)).toBeInTheDocument();
    act(() => fake.failListeners("users", "u1", "permission-denied"));
    expect(await screen.findByText(/kiosk: op@x.test/)).toBeInTheDocument();
  });

  it("an account whose claims can't be read still passes the gate, as a non-administrator", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    fake.claimsFail = true;
    fake.setAccount({ ...operator, uid: "u-offline", claims: { admin: true } });
    renderGate();
    expect(await screen.findByText("kiosk: op@x.test admin=false areas=0")).toBeInTheDocument();
  });

  it("a user document held open before the account is known is in the kiosk's first drawing", async () => {
    fake.setDoc("users", "u1", { email: "op@x.test", name: "Operator" });
    holdDoc("users", "u1", 60_000);
    const drawn: string[] = [];
    function Recorder() {
      const user = useCurrentUser();
      drawn.push(user === undefined ? "pending" : makeUserDisplayName(user));
      return null;
    }
    try {
      fake.setAccount(operator);
      renderWithKit(<AuthProvider><Recorder /></AuthProvider>);
      await waitFor(() => expect(drawn).toContain("Operator"));
      await act(async () => {});
      // The listener's own first answer, the same document, draws nothing again.
      expect(drawn).toEqual(["Operator"]);
    } finally {
      releaseHeldDocs();
    }
  });

  it("another account never shows the document held for the one before", async () => {
    fake.setDoc("users", "u1", { email: "op@x.test", name: "Operator" });
    fake.accounts.push({ uid: "u2", email: "two@x.test", password: "x" });
    fake.setAccount(operator);
    renderGate();
    expect(await screen.findByText(/kiosk: Operator/)).toBeInTheDocument();
    act(() => fake.setAccount({ uid: "u2", email: "two@x.test", password: "x" }));
    expect(await screen.findByText("kiosk: two@x.test admin=false areas=0")).toBeInTheDocument();
    expect(screen.queryByText(/Operator/)).toBeNull();
  });

  it("a token refresh of the same account restarts nothing", async () => {
    fake.setAccount(operator);
    fake.setDoc("users", "u1", { email: "op@x.test", name: "Operator" });
    const listen = vi.spyOn(fake.binding.documents, "listen");
    renderGate();
    await screen.findByText(/kiosk: Operator/);
    act(() => fake.setAccount({ ...operator }));
    await act(async () => {});
    expect(screen.getByText(/kiosk: Operator/)).toBeInTheDocument();
    expect(listen).toHaveBeenCalledTimes(1);
  });

  it("shows the form again when the account service ends the session", async () => {
    fake.setAccount(operator);
    renderGate();
    await screen.findByText(/kiosk:/);
    act(() => fake.setAccount(null));
    await waitFor(() => expect(screen.queryByText(/kiosk:/)).toBeNull());
    expect(screen.getByPlaceholderText("Enter email...")).toBeInTheDocument();
  });

  it("renders the children of a public route while signed out", async () => {
    window.history.pushState({}, "", "/public/form/7");
    try {
      renderWithKit(
        <AuthProvider routes={[{ path: "/public/form/:id", isPublic: true }]}>
          <Kiosk />
        </AuthProvider>,
      );
      await act(async () => {});
      expect(screen.getByText(/kiosk:/)).toBeInTheDocument();
    } finally {
      window.history.pushState({}, "", "/");
    }
  });
});
