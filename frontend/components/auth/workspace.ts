// The kit's workspace context and the current user's permission in it. The kiosk mounts no
// workspace provider, so every reader gets the empty context and the empty permission.
import { createContext, useContext } from "react";
import type { FetchStatus, IWorkspace, Permission, PermissionValue } from "@/types/common";
import { permissionAreas } from "@/types/common";
import { useCurrentUser } from "@/utils/auth/context";
import { useBrindovaPermission } from "@/utils/preferences/usePreference";

export interface WorkspaceContextProps {
  status?: FetchStatus;
  subscription?: unknown;
  updateWorkspace?: (fields: Partial<IWorkspace>) => Promise<unknown>;
  userCount?: number;
  workspace?: IWorkspace;
}

export const WorkspaceContext = createContext<WorkspaceContextProps>({});

export function useWorkspace(): WorkspaceContextProps {
  return useContext(WorkspaceContext);
}

const everyArea = (value: PermissionValue): Permission =>
  Object.fromEntries(permissionAreas.map((area) => [area, value])) as Permission;

/**
 * An administrator gets every area at the staff override ("brindova" counting as "admin"); anyone
 * else every area at their workspace entry's permission. No workspace or no user: no areas.
 */
export function getPermission(
  user: { id: string; isAdmin: boolean } | null | undefined,
  workspace: Pick<IWorkspace, "userById"> | undefined,
  override: PermissionValue | "brindova" | undefined | null,
): Permission {
  if (!user || !workspace) return {};
  if (user.isAdmin) {
    const value = override === "brindova" ? "admin" : override;
    return value ? everyArea(value) : {};
  }
  const value = workspace.userById?.[user.id]?.permission;
  return value ? everyArea(value) : {};
}

export function usePermission(): Permission {
  const user = useCurrentUser();
  const { workspace } = useWorkspace();
  const [override] = useBrindovaPermission();
  return getPermission(user, workspace, override);
}
