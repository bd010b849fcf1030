// The kiosk configuration's rules as plain functions: what to ask for next from what has arrived,
// and what to keep in the local cache. The provider only feeds them live documents.
import { isSameJson } from "@/utils/json";
import type { FetchStatus, IFacility, ITemplate, IWorkspace } from "@/types/common";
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
  // Nor the bundle of the previous template beside a facility that names a new one: the stored copy
  // keeps the last pair that belongs together until the new template's run is done.
  if (templateDocs && baseTemplate && templateDocs.template.id !== baseTemplate.id) return { kind: "none" };
  const cache: VeltranoCache = { facility: facility ?? undefined, templateDocs, workspace };
  // The stored copy has been through JSON: compare JSON forms, or a value that JSON changes (a date,
  // an undefined field) would make every pass store the cache again.
  return isSameJson(stripUndefined(cache), stripUndefined(stored ?? {})) ? { kind: "none" } : { kind: "store-cache", cache };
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

/** The template to follow: the one a facility names, once it names one; else the one chosen so far. */
export function followTemplateId(chosen: string, facility: IFacility | null | undefined): string {
  return facility?.template?.id || chosen;
}

export type LiveTemplate = {
  templateId: string;
  /** The live document and its status; while a new id loads, the previous document stays. */
  live: ITemplate | null | undefined;
  status: FetchStatus;
  /** The facility as the kiosk has it now. */
  facility?: IFacility | null;
};

/**
 * The base template the kiosk may use: undefined while none is chosen, while the chosen one is
 * still on its way (the previous document is not it), and while the facility names another one (a
 * switch of facility is under way, and the old template must not meet the new facility's
 * overrides); null when the chosen template does not exist.
 */
export function deriveBaseTemplate({ templateId, live, status, facility }: LiveTemplate): ITemplate | null | undefined {
  if (!templateId) return undefined;
  const named = facility?.template?.id;
  if (named && named !== templateId) return undefined;
  if (status === "loading") return live && live.id === templateId ? live : undefined;
  return live ?? null;
}
