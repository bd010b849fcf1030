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
  /** Online by the system's word, but the cloud did not answer within 10 s: the kiosk runs from its cache. */
  cloudSilent?: boolean;
  copyLatestTemplate?: () => Promise<void>;
}

export const LoadingContext = createContext<ILoadingContext>({ status: "initializing", error: "", assetProgress: -1 });
export const useLoading = () => useContext(LoadingContext);

/**
 * Whether the cloud can be used now: the system is online and the cloud has not stayed silent past
 * the 10 s rule. Screens that show what they show offline test this, not the system's flag alone.
 */
export function useCloudOnline(): boolean {
  const online = useOnline();
  const { cloudSilent } = useLoading();
  return online && !cloudSilent;
}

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
  const { status, error, assetProgress, cloudSilent } = state ?? controller.state;
  // One console line per finished run: what the operator waits for, seen from outside the page.
  useEffect(() => {
    if (status === "done") console.info("Loading done");
  }, [status]);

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
    () => ({ status, error, assetProgress, cloudSilent, copyLatestTemplate: baseTemplate ? copyLatestTemplate : undefined }),
    [status, error, assetProgress, cloudSilent, baseTemplate, copyLatestTemplate],
  );
  return <LoadingContext.Provider value={value}>{children}</LoadingContext.Provider>;
}
