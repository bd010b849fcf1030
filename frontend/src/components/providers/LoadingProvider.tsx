// Loading runs: the effective template's documents, then the local media cache.
import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import isEqual from "lodash-es/isEqual";
import type { ITemplate } from "@/types/common";
import type { TemplateDocs } from "@/src/types";
import { getDocById, getFileUrl, useOnline } from "@/utils/cloud";
import { toaster } from "@/components/overlays/toaster";
import { isDesktop } from "@/src/utils/helpers";
import { getEffectiveTemplate, runLoading, type LoadingStatus } from "@/src/utils/loadingRun";
import { getDocuments } from "@/src/utils/templateDocuments";
import { createMediaSync, type MediaSync } from "@/src/utils/mediaCache";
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

/** How long an online start waits for the cloud before it runs from the cache. */
export const CLOUD_WAIT_MS = 10_000;

const reads = {
  getDocById: <T,>(collection: string, id: string) =>
    getDocById(collection as never, id).then((doc) => (doc ?? undefined) as T | undefined),
  getFileUrl: (path: string) => getFileUrl(path),
};

/** The same reference while the value stays deep-equal. */
function useDeepStable<T>(value: T): T {
  const ref = useRef(value);
  if (!isEqual(ref.current, value)) ref.current = value;
  return ref.current;
}

export function LoadingProvider({ children }: { children: ReactNode }) {
  const { baseTemplate, facility, templateDocs, workspace, updateTemplateDocs } = useVeltranoConfig();
  const online = useOnline();
  const [status, setStatus] = useState<LoadingStatus>("initializing");
  const [error, setError] = useState("");
  const [assetProgress, setAssetProgress] = useState(-1);

  // Online by the system's word, but the cloud has not answered: run from the cache instead.
  const [cloudUnreachable, setCloudUnreachable] = useState(false);
  const waitingForCloud = online && baseTemplate === undefined && !!templateDocs;
  useEffect(() => {
    setCloudUnreachable(false);
    if (!waitingForCloud) return;
    const timer = setTimeout(() => setCloudUnreachable(true), CLOUD_WAIT_MS);
    return () => clearTimeout(timer);
  }, [waitingForCloud]);
  const runOnline = online && !cloudUnreachable;

  const effective = useDeepStable(baseTemplate ? getEffectiveTemplate(baseTemplate, facility) : baseTemplate);
  const latest = useRef({ facility, templateDocs, baseTemplate });
  latest.current = { facility, templateDocs, baseTemplate };

  const runs = useRef(0);
  const media = useRef<MediaSync | null>(null);
  const lastWorkspaceId = useRef<string | undefined>(undefined);
  const workspaceId = workspace?.id;

  useEffect(() => {
    const runId = ++runs.current;
    const isCurrent = () => runs.current === runId;
    if (lastWorkspaceId.current !== workspaceId) {
      lastWorkspaceId.current = workspaceId;
      setStatus("initializing");
    }
    media.current?.cancel();
    const sync = createMediaSync({ setStatus, setAssetProgress, setError, isCurrent, updateTemplateDocs });
    media.current = sync;
    const { facility: currentFacility, templateDocs: docs, baseTemplate: base } = latest.current;
    void runLoading(
      { online: runOnline, baseTemplate: base, facility: currentFacility, templateDocs: docs },
      {
        isDesktop,
        getDocuments: (template: ITemplate) => getDocuments(template, reads),
        allMediaFilesExist: (bundle: TemplateDocs) => sync.allMediaFilesExist(bundle),
        syncMedia: (bundle: TemplateDocs) => sync.run(bundle),
        resetAssets: () => sync.reset(),
        setStatus: (next) => isCurrent() && setStatus(next),
        setError: (text) => isCurrent() && setError(text),
        setTemplateDocs: (bundle) => isCurrent() && updateTemplateDocs(bundle),
        isCurrent,
        log: (message, cause) => console.error(message, cause),
      },
    );
  }, [effective, runOnline, workspaceId, updateTemplateDocs]);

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
