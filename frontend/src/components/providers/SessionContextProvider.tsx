// The visitor session: status, route steps and the draft session, and how a session starts and
// ends. It lives in memory; with `cache` on it is mirrored into "veltrano-session-cache".
import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import type { AppStatus, DraftSession, EndSessionMethod, MultiLanguage, TemplateRoute } from "@/types/common";
import { usePreference } from "@/utils/preferences";
import { getLanguageValue, mergeDraftSession, planSessionStart } from "@/src/utils/session";
import { endSessionTracking, startSessionTracking } from "@/src/utils/sessionTiming";
import { hideActiveTool, isToolActive } from "@/src/utils/toolUtils";
import { useSelectionCounts } from "./SelectionCountsProvider";
import { SessionContext, type ISessionContext, type VeltranoSessionCache } from "./SessionContext";
import { useSessionConfig } from "./sessionConfig";

export { SessionContext, useSession } from "./SessionContext";
export type { ISessionContext, VeltranoSessionCache } from "./SessionContext";

export const SESSION_CACHE_KEY = "veltrano-session-cache";
const SESSION_CACHE_VERSION = 0;

export interface SessionContextProviderProps {
  children?: ReactNode;
  /** Footer without its settings button (previews of a template). */
  preview?: boolean;
  /** Mirror the session into local storage and resume from it (off in the kiosk). */
  cache?: boolean;
}

const initialState: VeltranoSessionCache = { status: "init", routeSteps: [], session: undefined };

/** Hides a shown tool window, so that it does not stand over the screen that comes next. */
export function hideShownTool(): void {
  if (isToolActive()) hideActiveTool().catch((error: unknown) => console.error(error));
}

/**
 * The kiosk reads every text in English. One function for the page's life: the screens hand it to
 * memoised answers, which must not all be drawn again each time the session changes.
 */
const getEnglishValue = <T,>(text?: MultiLanguage<T> | null) => getLanguageValue(text, "en");

export function SessionContextProvider({ cache = false, ...props }: SessionContextProviderProps) {
  return cache ? <MirroredSession {...props} /> : <MemorySession {...props} />;
}

function MemorySession(props: Omit<SessionContextProviderProps, "cache">) {
  // Nothing of a session outlives the page: a value left from an earlier page is dropped.
  useEffect(() => {
    try {
      window.localStorage.removeItem(SESSION_CACHE_KEY);
    } catch (error) {
      console.error(error);
    }
  }, []);
  return <SessionState {...props} />;
}

function MirroredSession(props: Omit<SessionContextProviderProps, "cache">) {
  const [stored, setStored] = usePreference<VeltranoSessionCache>(SESSION_CACHE_KEY, null, SESSION_CACHE_VERSION);
  const [initial] = useState(() => stored ?? undefined);
  return <SessionState {...props} initial={initial} persist={setStored} />;
}

interface SessionStateProps extends Omit<SessionContextProviderProps, "cache"> {
  initial?: VeltranoSessionCache;
  persist?: (value: VeltranoSessionCache | null) => void;
}

function SessionState({ children, preview = false, initial, persist }: SessionStateProps) {
  const { templateDocs } = useSessionConfig();
  const { updateCounts } = useSelectionCounts();
  const [state, setState] = useState<VeltranoSessionCache>(() => ({
    status: initial?.status ?? initialState.status,
    routeSteps: initial?.routeSteps ?? [],
    session: initial?.session,
  }));

  // The operations read the newest state and configuration, also when a timer calls them.
  const current = useRef(state);
  const outside = useRef({ templateDocs, updateCounts, persist });
  outside.current = { templateDocs, updateCounts, persist };

  // Every change is mirrored as it is made; an ended session leaves nothing behind to resume.
  const apply = useCallback((next: VeltranoSessionCache, mirrored: VeltranoSessionCache | null = next) => {
    current.current = next;
    setState(next);
    outside.current.persist?.(mirrored);
  }, []);

  const endSession = useCallback((method: EndSessionMethod, status: AppStatus = "screensaver") => {
    hideShownTool();
    const traits = current.current.session?.traits;
    if (traits && traits.length > 0) outside.current.updateCounts(traits);
    apply({ status, routeSteps: [], session: undefined }, null);
    endSessionTracking({ method, status });
  }, [apply]);

  const startSession = useCallback(() => {
    startSessionTracking();
    const plan = planSessionStart(outside.current.templateDocs);
    if (plan.kind === "no-documents") return;
    if (plan.kind === "no-routing") {
      endSession("final-button");
      return;
    }
    if (plan.kind === "no-root-key") {
      console.error("Trait group not found");
      return;
    }
    apply({ status: "active", routeSteps: [plan.step], session: undefined });
  }, [apply, endSession]);

  const mergeSession = useCallback((update: DraftSession) => {
    apply({ ...current.current, session: mergeDraftSession(current.current.session, update) });
  }, [apply]);

  const updateRouteSteps = useCallback((routeSteps: TemplateRoute[]) => {
    apply({ ...current.current, routeSteps });
  }, [apply]);

  const updateStatus = useCallback((status: AppStatus) => {
    apply({ ...current.current, status });
  }, [apply]);

  useEffect(() => {
    outside.current.persist?.(current.current);
  }, []);

  const value = useMemo<ISessionContext>(() => ({
    ...state,
    language: "en",
    getLanguageValue: getEnglishValue,
    preview,
    startSession,
    endSession,
    mergeSession,
    updateRouteSteps,
    updateStatus,
  }), [state, preview, startSession, endSession, mergeSession, updateRouteSteps, updateStatus]);

  return <SessionContext.Provider value={value}>{children}</SessionContext.Provider>;
}
