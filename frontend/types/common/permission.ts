export type PermissionValue = "admin" | "editor" | "viewer";

export type PermissionArea = "content" | "event" | "facility" | "workspace";

/** A user's rights per area; the empty permission has no areas. */
export type Permission = Partial<Record<PermissionArea, PermissionValue>>;

export const permissionAreas = ["content", "event", "facility", "workspace"] as const satisfies readonly PermissionArea[];
