// Loading runs: the effective template's documents, then the local media cache.
import { createContext, useCallback, useContext, useEffect, useMemo, useState, type ReactNode } from "react";
import type { ITemplate } from "@/types/common";
import { getDocById, getFileUrl, useOnline } from "@/utils/cloud";
import { toaster } from "@/components/overlays/toaster";
import { isDesktop } from "@/src/utils/helpers";
import { createLoadingController, type LoadingState } from "@/src/utils/loadingController";
import type { LoadingStatus } from "@/src/utils/loadingRun";
import { getDocuments } from "@/src/utils/templateDocuments";
import { createMediaSync } from "@/src/utils/mediaCache";
import { useVeltranoConfig } from "./VeltranoConfigProvider";

export interface ILoadingContext {
  status: LoadingStatus;
  error: string;
  /** Download progress from 0 to 1, or -1 when none can be shown. */
  assetProgress: number;
  copyLatestTemplate?: () => Promise<void>;
}

export const LoadingContext = createContext<ILoadingContext>({ status: "initializing", error: "", assetProgress: -1 });
export const useLoading = () => useContext(LoadingContext);

export { CLOUD_WAIT_MS } from "@/src/utils/loadingController";

const reads = {
  getDocById: <T,>(collection: string, id: string) =>
    getDocById(collection as never, id).then((doc) => (doc ?? undefined) as T | undefined),
  getFileUrl: (path: string) => getFileUrl(path),
};

export function LoadingProvider({ children }: { children: ReactNode }) {
  const { baseTemplate, facility, templateDocs, workspace, updateTemplateDocs } = useVeltranoConfig();
  const online = useOnline();
  const [state, setState] = useState<LoadingState | undefined>();
  const [controller] = useState(() =>
    createLoadingController(
      {
        isDesktop,
        getDocuments: (template: ITemplate) => getDocuments(template, reads),
        createMediaSync,
        updateTemplateDocs,
        log: (message, cause) => console.error(message, cause),
      },
      setState,
    ),
  );

  useEffect(() => {
    controller.update({ online, workspaceId: workspace?.id, baseTemplate, facility, templateDocs });
  }, [controller, online, workspace?.id, baseTemplate, facility, templateDocs]);
  useEffect(() => () => controller.dispose(), [controller]);
  const { status, error, assetProgress } = state ?? controller.state;

  const copyLatestTemplate = useCallback(async () => {
    if (!baseTemplate) return;
    try {
      await navigator.clipboard.writeText(JSON.stringify(baseTemplate));
      toaster.success({ title: "Template copied" });
    } catch (cause) {
      console.error("Could not copy the template", cause);
    }
  }, [baseTemplate]);

  const value = useMemo<ILoadingContext>(
    () => ({ status, error, assetProgress, copyLatestTemplate: baseTemplate ? copyLatestTemplate : undefined }),
    [status, error, assetProgress, baseTemplate, copyLatestTemplate],
  );
  return <LoadingContext.Provider value={value}>{children}</LoadingContext.Provider>;
}
