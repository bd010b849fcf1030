// Account operations: sign-in, password reset, sign-out and the account state with its claims.
import type { AuthUser } from "@/types/common";
import { getCloudBinding } from "@/utils/cloud/binding";
import { getPageControl } from "@/utils/preferences/page";
import { CURRENT_WORKSPACE_KEY } from "@/utils/preferences/keys";

export function signIn(email: string, password: string): Promise<void> {
  return getCloudBinding().auth.signIn(email, password);
}

export function resetPassword(email: string): Promise<void> {
  return getCloudBinding().auth.sendPasswordReset(email);
}

/** True when the account service lists at least one sign-in method for the address. */
export async function existingUser(email: string): Promise<boolean> {
  return (await getCloudBinding().auth.signInMethods(email)).length > 0;
}

/** Signs out, forgets the kit's current workspace and loads the kiosk page afresh. */
export async function signOut(): Promise<void> {
  await getCloudBinding().auth.signOut();
  try {
    window.localStorage.removeItem(CURRENT_WORKSPACE_KEY);
    window.dispatchEvent(new StorageEvent("local-storage", { key: CURRENT_WORKSPACE_KEY }));
  } catch (error) {
    console.warn(`Error removing localStorage key “${CURRENT_WORKSPACE_KEY}”:`, error);
  }
  getPageControl().assign("/");
}

/** The last administrator flag read for each account in this page. */
const knownAdmin = new Map<string, boolean>();

/**
 * Follows the account state: null when signed out, else the account once its token claims are
 * read. When the claims can't be read (offline with an expired token) the account still passes,
 * with the flag last read for it, else as a non-administrator; the next token change reads again.
 * An answer that arrives after a newer report is dropped.
 */
export function onAuthChanged(callback: (user: AuthUser | null) => void): () => void {
  let report = 0;
  let active = true;
  const stop = getCloudBinding().auth.onTokenChanged((account) => {
    const mine = ++report;
    if (!account) {
      callback(null);
      return;
    }
    account.getClaims().then(
      (claims) => {
        const isAdmin = claims.admin === true;
        knownAdmin.set(account.uid, isAdmin);
        return isAdmin;
      },
      (error: unknown) => {
        console.warn("Could not read the account's claims:", error);
        return knownAdmin.get(account.uid) ?? false;
      },
    ).then((isAdmin) => {
      if (!active || mine !== report) return;
      callback({ id: account.uid, email: account.email ?? "", isAdmin });
    });
  });
  return () => {
    active = false;
    stop();
  };
}
