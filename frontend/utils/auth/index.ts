export { signIn, resetPassword, existingUser, signOut, onAuthChanged } from "./auth";
export { mergeCurrentUser, makeUserDisplayName, userKey, type CurrentUser } from "./currentUser";
export { AuthContext, useCurrentUser, type AuthProviderProps } from "./context";
