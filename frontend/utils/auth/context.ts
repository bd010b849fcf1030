// The signed-in user's context, read by the data layer's live documents and by every screen.
import { createContext, useContext } from "react";
import type { IUser } from "@/types/common";
import type { CurrentUser } from "./currentUser";

export interface AuthProviderProps {
  /** undefined while not yet known, null when signed out. */
  user: CurrentUser | null | undefined;
  updateUser: (fields: Partial<IUser>, id: string) => Promise<unknown>;
}

export const AuthContext = createContext<AuthProviderProps | undefined>(undefined);

/** The current user of the nearest gate; undefined outside one. */
export function useCurrentUser(): CurrentUser | null | undefined {
  return useContext(AuthContext)?.user;
}
