// The sign-in gate: the logo while the account is not yet known, the sign-in screen while signed
// out, and the children, with the current user in context, once an account is signed in.
import { startTransition, useCallback, useEffect, useMemo, useState, type ReactNode } from "react";
import type { AuthUser, IUser } from "@/types/common";
import { onAuthChanged } from "@/utils/auth/auth";
import { AuthContext, type AuthProviderProps } from "@/utils/auth/context";
import { mergeCurrentUser, sameAccount, type AccountState, type UserDocState } from "@/utils/auth/currentUser";
import { onDoc, peekDoc, updateDoc } from "@/utils/cloud/db";
import { LogoLoader } from "./LogoLoader";
import { SignIn } from "./SignIn";
import { isPublicPath, type IRoute } from "./routes";

export interface AuthProviderComponentProps {
  children?: ReactNode;
  routes?: IRoute[];
}

export function AuthProvider({ children, routes }: AuthProviderComponentProps) {
  const [account, setAccount] = useState<AccountState>(undefined);
  // What the listener of the account's own document last said, with the account it is for.
  const [heard, setHeard] = useState<{ of: string; doc: IUser | null } | undefined>(undefined);

  useEffect(
    () =>
      onAuthChanged((next: AuthUser | null) =>
        // A token refresh reports the same account again: keep the object so nothing restarts.
        // The screen an account brings is drawn in slices: the answers asked for ahead of it come
        // in between and are there when its providers first read, instead of waiting behind the
        // whole drawing and bringing a second one.
        startTransition(() => setAccount((previous) => (sameAccount(previous, next) ? previous : next))),
      ),
    [],
  );

  const accountId = account === undefined ? undefined : account === null ? null : account.id;
  useEffect(() => {
    if (!accountId) return;
    return onDoc("users", accountId, ({ doc }) => setHeard({ of: accountId, doc: doc ?? null }));
  }, [accountId]);

  // Before this account's listener has called back, a listener of the document that is open already
  // (the page start asks for it as soon as the account is known) has its answer: the kiosk's first
  // drawing then has its current user instead of drawing everything again a moment later. Another
  // account's document never shows under this one.
  let userDoc: UserDocState;
  if (!account) userDoc = account;
  else userDoc = heard?.of === account.id ? heard.doc : peekDoc("users", account.id);

  const updateUser = useCallback(
    (fields: Partial<IUser>, id: string) => updateDoc(id, "users", { ...fields, id }),
    [],
  );
  const user = useMemo(() => mergeCurrentUser(account, userDoc), [account, userDoc]);
  const value = useMemo<AuthProviderProps>(() => ({ user, account, updateUser }), [user, account, updateUser]);

  const path = typeof window === "undefined" ? "/" : window.location.pathname;
  let content: ReactNode;
  if (isPublicPath(routes, path) || account) content = children;
  else if (account === undefined) content = <LogoLoader />;
  else content = <SignIn />;
  return <AuthContext.Provider value={value}>{content}</AuthContext.Provider>;
}
