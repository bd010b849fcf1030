// The kiosk configuration: the chosen workspace, facility and template as live documents, with
// the local copy as fallback, and the kiosk theme.
import { createContext, useCallback, useContext, useEffect, useMemo, useState, type ReactNode } from "react";
import type { IFacility, ITemplate, IWorkspace } from "@/types/common";
import type { TemplateDocs } from "@/src/types";
import { useDoc } from "@/utils/cloud";
import {
  deriveBaseTemplate, followTemplateId, initialSelection, reconcile, type VeltranoCache,
} from "@/src/utils/configuration";
import { rebaseMediaUrls } from "@/src/utils/mediaCache";
import { useVeltranoCache } from "@/src/utils/preferences";
import { useTheme, type Theme } from "@/src/utils/theme";
import { useJsonStable } from "@/src/utils/useDeepStable";

type DocsUpdate = TemplateDocs | undefined | ((previous: TemplateDocs | undefined) => TemplateDocs | undefined);

export interface IVeltranoConfig {
  workspace?: IWorkspace;
  facility?: IFacility;
  event?: undefined;
  /** The live template (not merged); undefined until it arrives, null when it does not exist. */
  baseTemplate?: ITemplate | null;
  templateDocs?: TemplateDocs;
  theme: Theme;
  updateWorkspace: (id?: string) => void;
  updateFacility: (id?: string) => void;
  updateTemplateId: (id: string) => void;
  updateTemplateDocs: (update: DocsUpdate) => void;
}

const nothing = () => undefined;
export const VeltranoConfigContext = createContext<IVeltranoConfig>({
  theme: { color: {} as Theme["color"], fontFamily: "Inter" },
  updateWorkspace: nothing,
  updateFacility: nothing,
  updateTemplateId: nothing,
  updateTemplateDocs: nothing,
});

export const useVeltranoConfig = () => useContext(VeltranoConfigContext);

export function VeltranoConfigProvider({ children, cache = true }: { children: ReactNode; cache?: boolean }) {
  const [stored, setStored] = useVeltranoCache();
  const cached: VeltranoCache | undefined = cache ? (stored ?? undefined) : undefined;
  const [start] = useState(() => initialSelection(cached));
  const [workspaceId, setWorkspaceId] = useState(start.workspaceId);
  const [facilityId, setFacilityId] = useState(start.facilityId);
  const [templateId, setTemplateId] = useState(start.templateId);
  const [templateDocs, setTemplateDocs] = useState<TemplateDocs | undefined>(() => rebaseMediaUrls(start.templateDocs));

  const [liveWorkspace] = useDoc("Workspace", workspaceId);
  const [liveFacility] = useDoc("facilities", facilityId);
  const [liveTemplate, templateStatus] = useDoc("templates", templateId);

  // A new version of the facility brings the template id back to the facility's template. Taken
  // while rendering (React renders this provider again at once, before anything below it), so the
  // template's document is asked for in the same pass that brought the facility, not one later.
  const [followedFacility, setFollowedFacility] = useState<typeof liveFacility>(undefined);
  if (liveFacility !== followedFacility) {
    setFollowedFacility(liveFacility);
    if (liveFacility) {
      const next = followTemplateId(templateId, liveFacility);
      if (next !== templateId) setTemplateId(next);
    }
  }

  const baseTemplate = deriveBaseTemplate({
    templateId, live: liveTemplate, status: templateStatus, facility: liveFacility,
  });

  useEffect(() => {
    const step = reconcile(
      { workspace: liveWorkspace, facility: liveFacility, baseTemplate, templateDocs },
      cache ? (stored ?? undefined) : undefined,
    );
    if (step.kind === "set-template-id") setTemplateId(step.id);
    else if (step.kind === "set-workspace-id") setWorkspaceId(step.id);
    else if (step.kind === "store-cache" && cache) setStored(step.cache);
  }, [liveWorkspace, liveFacility, baseTemplate, templateDocs, stored, cache, setStored]);

  const updateWorkspace = useCallback(
    (id?: string) => {
      if (cache) setStored({});
      setFacilityId("");
      // A bundle of the old workspace's template must not stay with the new workspace.
      setTemplateId("");
      setTemplateDocs(undefined);
      setWorkspaceId(id ?? "");
    },
    [cache, setStored],
  );
  const updateFacility = useCallback((id?: string) => setFacilityId(id ?? ""), []);
  const updateTemplateId = useCallback((id: string) => setTemplateId(id), []);
  const updateTemplateDocs = useCallback((update: DocsUpdate) => setTemplateDocs(update), []);

  // The live copies of an unchanged configuration (the cached start's usual case) hand out what the
  // screens have drawn already, so they do not draw it all again for each document that comes.
  const workspace = useJsonStable(liveWorkspace ?? cached?.workspace);
  const facility = useJsonStable(liveFacility ?? cached?.facility);
  const template = useJsonStable(baseTemplate);
  const theme = useTheme(workspace?.branding);

  const value = useMemo<IVeltranoConfig>(
    () => ({
      workspace: workspace ?? undefined,
      facility: facility ?? undefined,
      baseTemplate: template,
      templateDocs,
      theme,
      updateWorkspace,
      updateFacility,
      updateTemplateId,
      updateTemplateDocs,
    }),
    [workspace, facility, template, templateDocs, theme, updateWorkspace, updateFacility, updateTemplateId, updateTemplateDocs],
  );
  return <VeltranoConfigContext.Provider value={value}>{children}</VeltranoConfigContext.Provider>;
}
