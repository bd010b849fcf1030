// The cached record lists. Each is one query of the page's query client, fresh for 30 s.
import { onlineManager, useQuery } from "@tanstack/react-query";
import type { WorkspaceScope } from "@/types/common";
import { useCurrentUser } from "@/utils/auth/context";
import { defaultTileUrl } from "./defaultTile";
import { getDocs } from "./functions";
import {
  LIST_STALE_TIME, facilityListRequest, listWorkspaceIds, sortByTitle, templateListRequest,
  toFacilityBase, toTemplateRecord, toWorkspaceRecord, withTileImages, withoutInternal,
  workspaceListRequest, workspaceQueryUserId,
} from "./lists";
import { getCloudSettings } from "./settings";
import { getFacilityImagePath, getFileUrl } from "./storage";
import { readOnline } from "./useOnline";

// The list library assumes it is online until told otherwise; a page that starts offline must not
// fetch and retry until the network comes back.
onlineManager.setOnline(readOnline());

export function useWorkspaces(scope: WorkspaceScope, removeInternal?: boolean) {
  const user = useCurrentUser();
  const userId = user ? workspaceQueryUserId(user) : undefined;
  const query = useQuery({
    queryKey: ["workspaces", scope, userId],
    enabled: !!user,
    staleTime: LIST_STALE_TIME,
    queryFn: async () => (await getDocs(workspaceListRequest(scope, userId))).data.map(toWorkspaceRecord),
  });
  const workspaces =
    removeInternal && query.data ? withoutInternal(query.data, getCloudSettings().internalWorkspaceTitles) : query.data;
  return { ...query, workspaces };
}

function useListWorkspaceIds(workspaceId: string | undefined): string[] {
  const { workspaces } = useWorkspaces("qyx", true);
  return listWorkspaceIds(workspaceId, workspaces);
}

export function useFacilities(workspaceId?: string) {
  const ids = useListWorkspaceIds(workspaceId);
  const query = useQuery({
    queryKey: ["facilities", ids],
    enabled: ids.length > 0,
    staleTime: LIST_STALE_TIME,
    queryFn: async () => {
      const docs = (await getDocs(facilityListRequest(ids))).data.map(toFacilityBase);
      return withTileImages(docs, (record) => getFileUrl(getFacilityImagePath(record.id), record.workspaceId), defaultTileUrl);
    },
  });
  return { ...query, facilities: query.data };
}

export function useTemplates(workspaceId?: string) {
  const ids = useListWorkspaceIds(workspaceId);
  const query = useQuery({
    queryKey: ["templates", ids],
    enabled: ids.length > 0,
    staleTime: LIST_STALE_TIME,
    queryFn: async () => sortByTitle((await getDocs(templateListRequest(ids))).data.map(toTemplateRecord)),
  });
  return { ...query, templates: query.data };
}
