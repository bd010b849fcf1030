// The kiosk configuration's rules as plain functions: what to ask for next from what has arrived,
// and what to keep in the local cache. The provider only feeds them live documents.
import isEqual from "lodash-es/isEqual";
import type { IFacility, ITemplate, IWorkspace } from "@/types/common";
import type { TemplateDocs } from "@/src/types";

export type VeltranoCache = {
  workspace?: IWorkspace;
  event?: unknown;
  facility?: IFacility;
  templateDocs?: TemplateDocs;
};

export type ConfigurationInputs = {
  workspace?: IWorkspace | null;
  facility?: IFacility | null;
  baseTemplate?: ITemplate | null;
  templateDocs?: TemplateDocs;
};

export type ReconcileStep =
  | { kind: "set-template-id"; id: string }
  | { kind: "set-workspace-id"; id: string }
  | { kind: "store-cache"; cache: VeltranoCache }
  | { kind: "none" };

/** One reconcile pass; `stored` is what the cache holds now. */
export function reconcile(inputs: ConfigurationInputs, stored: VeltranoCache | undefined): ReconcileStep {
  const { workspace, facility, baseTemplate, templateDocs } = inputs;
  if (workspace && !baseTemplate) {
    const id = facility?.template?.id ?? templateDocs?.template?.id;
    return id ? { kind: "set-template-id", id } : { kind: "none" };
  }
  if (!workspace) {
    return baseTemplate ? { kind: "set-workspace-id", id: baseTemplate.workspaceId ?? "" } : { kind: "none" };
  }
  // A bundle of another workspace's template is never cached with this workspace.
  if (templateDocs && templateDocs.template.workspaceId !== workspace.id) return { kind: "none" };
  const cache: VeltranoCache = { facility: facility ?? undefined, templateDocs, workspace };
  return isEqual(stripUndefined(cache), stripUndefined(stored ?? {})) ? { kind: "none" } : { kind: "store-cache", cache };
}

const stripUndefined = (cache: VeltranoCache) =>
  Object.fromEntries(Object.entries(cache).filter(([, v]) => v !== undefined && v !== null));

/** Where the provider starts from at mount. */
export function initialSelection(cache: VeltranoCache | undefined) {
  return {
    workspaceId: cache?.workspace?.id ?? "",
    facilityId: cache?.facility?.id ?? "",
    templateId: "",
    templateDocs: cache?.templateDocs,
  };
}
