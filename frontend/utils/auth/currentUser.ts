// The signed-in account merged with the user's own document. No React here.
import type { AuthUser, IUser } from "@/types/common";

/** The account with the user document's fields laid over it; `id` and `isAdmin` stay the account's. */
export type CurrentUser = AuthUser & Partial<Omit<IUser, "id" | "email">>;

/** undefined: not yet known; null: no account; else the account. */
export type AccountState = AuthUser | null | undefined;
/** undefined: not yet read; null: none, unreadable, or no account. */
export type UserDocState = IUser | null | undefined;

export function mergeCurrentUser(account: AccountState, userDoc: UserDocState): CurrentUser | null | undefined {
  if (account === undefined) return undefined;
  if (account === null) return null;
  if (userDoc === undefined) return undefined;
  if (userDoc === null) return { ...account };
  const merged = { ...account, ...userDoc, id: account.id, isAdmin: account.isAdmin } as CurrentUser;
  if (typeof merged.email !== "string") merged.email = account.email;
  return merged;
}

/** The user's name, else e-mail, else id: the first that is not empty. */
export function makeUserDisplayName(user: Partial<Pick<CurrentUser, "name" | "email" | "id">> | null | undefined): string {
  return user?.name || user?.email || user?.id || "";
}

/** Whether two account states name the same account with the same rights. */
export const sameAccount = (a: AccountState, b: AccountState): boolean =>
  a === b || (!!a && !!b && a.id === b.id && a.email === b.email && a.isAdmin === b.isAdmin);

/**
 * A key that changes only when the account or its administrator flag changes: live documents
 * restart on it, not on every edit of the user's own document.
 */
export function userKey(user: Pick<AuthUser, "id" | "isAdmin"> | null | undefined): string | null | undefined {
  if (user === undefined || user === null) return user;
  return `${user.id}\u0000${user.isAdmin ? "admin" : "user"}`;
}
