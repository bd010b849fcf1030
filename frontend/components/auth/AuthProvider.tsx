// The sign-in gate: the logo while the account is not yet known, the sign-in screen while signed
// out, and the children, with the current user in context, once an account is signed in.
import { useCallback, useEffect, useMemo, useState, type ReactNode } from "react";
import type { AuthUser, IUser } from "@/types/common";
import { onAuthChanged } from "@/utils/auth/auth";
import { AuthContext, type AuthProviderProps } from "@/utils/auth/context";
import { mergeCurrentUser, sameAccount, type AccountState, type UserDocState } from "@/utils/auth/currentUser";
import { onDoc, updateDoc } from "@/utils/cloud/db";
import { LogoLoader } from "./LogoLoader";
import { SignIn } from "./SignIn";
import { isPublicPath, type IRoute } from "./routes";

export interface AuthProviderComponentProps {
  children?: ReactNode;
  routes?: IRoute[];
}

export function AuthProvider({ children, routes }: AuthProviderComponentProps) {
  const [account, setAccount] = useState<AccountState>(undefined);
  const [userDoc, setUserDoc] = useState<UserDocState>(undefined);

  useEffect(
    () =>
      onAuthChanged((next: AuthUser | null) =>
        // A token refresh reports the same account again: keep the object so nothing restarts.
        setAccount((previous) => (sameAccount(previous, next) ? previous : next)),
      ),
    [],
  );

  const accountId = account === undefined ? undefined : account === null ? null : account.id;
  useEffect(() => {
    if (accountId === undefined) return;
    if (accountId === null) {
      setUserDoc(null);
      return;
    }
    // Another account's document must not show under this one.
    setUserDoc(undefined);
    return onDoc("users", accountId, ({ doc }) => setUserDoc(doc ?? null));
  }, [accountId]);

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
