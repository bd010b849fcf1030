// The signed-in user's context, read by the data layer's live documents and by every screen.
import { createContext, useContext } from "react";
import type { AuthUser, IUser } from "@/types/common";
import type { CurrentUser } from "./currentUser";

export interface AuthProviderProps {
  /** undefined while not yet known, null when signed out. */
  user: CurrentUser | null | undefined;
  /**
   * The signed-in account as the sign-in service keeps it (undefined while not yet known, null when
   * signed out): known before the user's own document answers, and when the cloud never does.
   */
  account?: AuthUser | null;
  updateUser: (fields: Partial<IUser>, id: string) => Promise<unknown>;
}

export const AuthContext = createContext<AuthProviderProps | undefined>(undefined);

/** The current user of the nearest gate; undefined outside one. */
export function useCurrentUser(): CurrentUser | null | undefined {
  return useContext(AuthContext)?.user;
}

/** The current user, else the signed-in account while the user's own document has not answered. */
export function useKnownUser(): CurrentUser | null | undefined {
  const auth = useContext(AuthContext);
  return auth?.user ?? auth?.account;
}
