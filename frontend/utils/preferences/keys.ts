/** The kit's current workspace id; nothing in the kiosk writes it and sign-out removes it. */
export const CURRENT_WORKSPACE_KEY = "current-workspace";
/** A permission override for the maker's staff. */
export const BRINDOVA_PERMISSION_KEY = "brindova-permission";
