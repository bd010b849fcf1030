// One loading run: from the base template and the facility's overrides to the template's
// documents, then on to the media cache. Framework-free; the provider supplies the effects.
import { isSameJson } from "@/utils/json";
import type { IFacility, ITemplate } from "@/types/common";
import type { TemplateDocs } from "@/src/types";
import { mergeObjects } from "@/utils/helpers";

export type LoadingStatus = "initializing" | "getting-documents" | "getting-asset-meta" | "getting-assets" | "done";

export const loadingErrors = {
  offline: "Connect to the internet",
  permission: "You do not have permission",
  download: "Error downloading files",
} as const;

export type RunInput = {
  online: boolean;
  baseTemplate?: ITemplate | null;
  facility?: IFacility | null;
  templateDocs?: TemplateDocs;
};

export type RunEffects = {
  isDesktop: boolean;
  getDocuments(template: ITemplate): Promise<TemplateDocs>;
  /** Offline: whether every cached media file is there. */
  allMediaFilesExist(docs: TemplateDocs): Promise<boolean>;
  /** With the shell: brings the local media cache up to date, moving the status on to `done`. */
  syncMedia(docs: TemplateDocs): Promise<void>;
  /** Forgets the previous run's asset plan and progress. */
  resetAssets(): void;
  setStatus(status: LoadingStatus): void;
  setError(text: string): void;
  setTemplateDocs(docs: TemplateDocs): void;
  /** False once a newer run has started: this run then sets nothing more. */
  isCurrent(): boolean;
  log?(message: string, error?: unknown): void;
};

/** The base template with the facility's overrides merged in (objects merge, lists replace). */
export function getEffectiveTemplate(base: ITemplate, facility?: IFacility | null): ITemplate {
  const overrides = { ...(facility?.template ?? {}) };
  // The override's `id` only names the facility's template; the effective one keeps its own.
  delete overrides.id;
  return Object.keys(overrides).length ? (mergeObjects(base, overrides) as ITemplate) : base;
}

export async function runLoading(input: RunInput, fx: RunEffects): Promise<void> {
  fx.resetAssets();
  fx.setError("");

  if (!input.online) {
    if (!input.templateDocs) return fx.setError(loadingErrors.offline);
    // A check that fails counts as files missing.
    const present = await fx.allMediaFilesExist(input.templateDocs).catch((error: unknown) => {
      fx.log?.("Could not check the cached media files", error);
      return false;
    });
    if (!fx.isCurrent()) return;
    return present ? fx.setStatus("done") : fx.setError(loadingErrors.offline);
  }
  if (!input.baseTemplate) return;

  const effective = getEffectiveTemplate(input.baseTemplate, input.facility);
  let docs = input.templateDocs;
  // The cached bundle has been through JSON; a template equal in JSON form needs no new reads.
  if (!docs || !isSameJson(docs.template, effective)) {
    fx.setStatus("getting-documents");
    try {
      docs = await fx.getDocuments(effective);
    } catch (error) {
      if (!fx.isCurrent()) return;
      fx.log?.("Could not gather the template's documents", error);
      const code = (error as { code?: string } | null)?.code;
      return fx.setError(code === "permission-denied" ? loadingErrors.permission : loadingErrors.download);
    }
    if (!fx.isCurrent()) return;
    fx.setTemplateDocs(docs);
  }

  if (!fx.isDesktop) return fx.setStatus("done");
  fx.setStatus("getting-asset-meta");
  try {
    await fx.syncMedia(docs);
  } catch (error) {
    // The sync reports its own failures; anything that still escapes it must not leave the status stuck without a word.
    if (!fx.isCurrent()) return;
    fx.log?.("Media sync failed", error);
    fx.setError(loadingErrors.download);
  }
}
