// The loading runs of the kiosk as a small controller, fed the configuration as it changes and
// publishing the loading state. It decides when a run starts (another effective template, the
// cloud reached or not, another workspace), lets the latest run win, and applies the silent-cloud
// rule: online by the system's word but no answer from the cloud within 10 s runs from the cache.
import isEqual from "lodash-es/isEqual";
import type { IFacility, ITemplate } from "@/types/common";
import type { TemplateDocs } from "@/src/types";
import { getEffectiveTemplate, runLoading, type LoadingStatus } from "./loadingRun";
import type { MediaSync, MediaSyncContext } from "./mediaCache";

/** How long an online start waits for the cloud before it runs from the cache. */
export const CLOUD_WAIT_MS = 10_000;

export type LoadingInputs = {
  online: boolean;
  workspaceId?: string;
  baseTemplate?: ITemplate | null;
  facility?: IFacility | null;
  templateDocs?: TemplateDocs;
};

export type LoadingState = {
  status: LoadingStatus;
  error: string;
  /** Download progress from 0 to 1, or -1 when none can be shown. */
  assetProgress: number;
  /** The system is online but the cloud did not answer in time: the kiosk runs from its cache. */
  cloudSilent: boolean;
};

export type LoadingDeps = {
  isDesktop: boolean;
  getDocuments(template: ITemplate): Promise<TemplateDocs>;
  createMediaSync(ctx: MediaSyncContext): MediaSync;
  updateTemplateDocs: MediaSyncContext["updateTemplateDocs"];
  log?(message: string, error?: unknown): void;
};

type Trigger = { effective: ITemplate | null | undefined; online: boolean; workspaceId?: string };

export function createLoadingController(deps: LoadingDeps, onChange: (state: LoadingState) => void) {
  let state: LoadingState = { status: "initializing", error: "", assetProgress: -1, cloudSilent: false };
  let inputs: LoadingInputs = { online: false };
  let merged: { base: LoadingInputs["baseTemplate"]; facility: LoadingInputs["facility"]; effective: Trigger["effective"] } | undefined;
  let waiting = false;
  let silentTimer: ReturnType<typeof setTimeout> | undefined;
  let trigger: Trigger | undefined;
  let lastWorkspaceId: string | undefined;
  let runId = 0;
  let media: MediaSync | null = null;

  const set = (update: Partial<LoadingState>) => {
    const next = { ...state, ...update };
    if ((Object.keys(next) as (keyof LoadingState)[]).every((key) => next[key] === state[key])) return;
    state = next;
    onChange(state);
  };

  // The base template with the facility's overrides, worked out again only when either changes,
  // and the same reference while it stays deep-equal.
  const effectiveTemplate = () => {
    const { baseTemplate: base, facility } = inputs;
    if (merged && merged.base === base && merged.facility === facility) return merged.effective;
    const next = base ? getEffectiveTemplate(base, facility) : base;
    const effective = merged && isEqual(merged.effective, next) ? merged.effective : next;
    merged = { base, facility, effective };
    return effective;
  };

  const followSilentCloud = () => {
    const nowWaiting = inputs.online && inputs.baseTemplate === undefined && !!inputs.templateDocs;
    if (nowWaiting === waiting) return;
    waiting = nowWaiting;
    clearTimeout(silentTimer);
    set({ cloudSilent: false });
    if (!waiting) return;
    silentTimer = setTimeout(() => {
      set({ cloudSilent: true });
      startIfChanged();
    }, CLOUD_WAIT_MS);
  };

  const startIfChanged = () => {
    const next: Trigger = {
      effective: effectiveTemplate(),
      online: inputs.online && !state.cloudSilent,
      workspaceId: inputs.workspaceId,
    };
    if (trigger && trigger.effective === next.effective && trigger.online === next.online && trigger.workspaceId === next.workspaceId) {
      return;
    }
    trigger = next;
    start(next.online);
  };

  const start = (online: boolean) => {
    const id = ++runId;
    const isCurrent = () => runId === id;
    // Only another workspace starts over from "initializing"; a new template keeps what shows.
    if (lastWorkspaceId !== inputs.workspaceId) {
      lastWorkspaceId = inputs.workspaceId;
      set({ status: "initializing" });
    }
    media?.cancel();
    const sync = deps.createMediaSync({
      setStatus: (status) => set({ status }),
      setAssetProgress: (assetProgress) => set({ assetProgress }),
      setError: (error) => set({ error }),
      isCurrent,
      updateTemplateDocs: deps.updateTemplateDocs,
    });
    media = sync;
    const { baseTemplate, facility, templateDocs } = inputs;
    void runLoading(
      { online, baseTemplate, facility, templateDocs },
      {
        isDesktop: deps.isDesktop,
        getDocuments: deps.getDocuments,
        allMediaFilesExist: (bundle) => sync.allMediaFilesExist(bundle),
        syncMedia: (bundle) => sync.run(bundle),
        resetAssets: () => sync.reset(),
        setStatus: (status) => isCurrent() && set({ status }),
        setError: (error) => isCurrent() && set({ error }),
        setTemplateDocs: (bundle) => isCurrent() && deps.updateTemplateDocs(() => bundle),
        isCurrent,
        log: deps.log,
      },
    );
  };

  return {
    get state() {
      return state;
    },
    /** Feeds the configuration as it is now; starts a run when one of its triggers changed. */
    update(next: LoadingInputs) {
      inputs = next;
      followSilentCloud();
      startIfChanged();
    },
    /** Stops the timer and the run under way; a later `update` starts afresh. */
    dispose() {
      clearTimeout(silentTimer);
      waiting = false;
      runId++;
      trigger = undefined;
      media?.cancel();
    },
  };
}
