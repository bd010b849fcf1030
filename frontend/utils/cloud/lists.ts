// The record lists of the settings screen's pickers: requests and record shaping. No React here.
import type {
  DBProps, FacilityRecord, GetDocsProps, IFacility, TemplateRecord, WorkspaceRecord, WorkspaceScope,
} from "@/types/common";
import { dbProps } from "@/types/common";

export const LIST_STALE_TIME = 30_000;

/** The user id the workspace query runs for: none for an administrator. */
export const workspaceQueryUserId = (user: { id: string; isAdmin: boolean }): string | undefined =>
  user.isAdmin ? undefined : user.id;

export function workspaceListRequest(scope: WorkspaceScope, userId: string | undefined): GetDocsProps<"Workspace"> {
  return {
    collection: "Workspace",
    constraints: [
      { field: "scope", op: "==", value: scope },
      { field: "isArchived", op: "==", value: false },
      ...(userId ? [{ field: "userIds" as const, op: "array-contains" as const, value: userId }] : []),
    ],
    sort: { by: "title", order: "ASC" },
    fields: ["isArchived", "scope", "title"],
  };
}

export function facilityListRequest(workspaceIds: string[]): GetDocsProps<"facilities"> {
  return {
    collection: "facilities",
    fields: ["hasImage", "location", "managerId", "title", "workspaceId"],
    constraints: [{ field: "workspaceId", op: "in", value: workspaceIds }],
    sort: { by: "title", order: "ASC" },
  };
}

export function templateListRequest(workspaceIds: string[]): GetDocsProps<"templates"> {
  return {
    collection: "templates",
    fields: ["description", "title", "workspaceId"],
    constraints: [{ field: "workspaceId", op: "in", value: workspaceIds }],
  };
}

/** The stamps and the named fields of a document, nothing else. */
export function pickRecord<T>(doc: Record<string, unknown>, fields: readonly string[]): T {
  const record: Record<string, unknown> = {};
  for (const name of [...dbProps, ...fields]) if (name in doc) record[name] = doc[name];
  return record as T;
}

export const toWorkspaceRecord = (doc: Record<string, unknown>) =>
  pickRecord<WorkspaceRecord>(doc, ["isArchived", "scope", "title"]);

export const toTemplateRecord = (doc: Record<string, unknown>) =>
  pickRecord<TemplateRecord>(doc, ["description", "title", "workspaceId"]);

export type FacilityBase = DBProps & Pick<IFacility, "hasImage" | "location" | "managerId" | "title" | "workspaceId">;

export const toFacilityBase = (doc: Record<string, unknown>) =>
  pickRecord<FacilityBase>(doc, ["hasImage", "location", "managerId", "title", "workspaceId"]);

/** Leaves out the maker's internal and demonstration workspaces. */
export const withoutInternal = <T extends { title?: string }>(records: T[], internalTitles: readonly string[]): T[] =>
  records.filter((record) => !internalTitles.includes(record.title ?? ""));

/** The workspace ids a facility or template list runs for; empty means no query. */
export function listWorkspaceIds(workspaceId: string | undefined, workspaces: { id: string }[] | undefined): string[] {
  if (!workspaceId) return [];
  if (workspaceId === "all") return (workspaces ?? []).map((workspace) => workspace.id);
  return [workspaceId];
}

const collator = new Intl.Collator();
/** Locale-aware order by title; a record without a title counts as the empty text. */
export const sortByTitle = <T extends { title?: string }>(records: T[]): T[] =>
  [...records].sort((a, b) => collator.compare(a.title ?? "", b.title ?? ""));

/**
 * Sets each facility's tile address: its own image when it has one, else the default tile.
 * One image that can't be had falls back to the default tile for that record alone.
 */
export async function withTileImages(
  records: FacilityBase[],
  imageUrl: (record: FacilityBase) => Promise<string>,
  defaultTile: string,
): Promise<FacilityRecord[]> {
  return Promise.all(
    records.map(async (record) => {
      if (!record.hasImage) return { ...record, imageUrl: defaultTile };
      try {
        return { ...record, imageUrl: await imageUrl(record) };
      } catch (error) {
        console.warn(`Facility ${record.id} has no readable tile image:`, error);
        return { ...record, imageUrl: defaultTile };
      }
    }),
  );
}
