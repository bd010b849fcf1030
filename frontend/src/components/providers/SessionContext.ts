// The visitor session as the screens read it.
import { createContext, useContext } from "react";
import type {
  AppStatus, DraftSession, EndSessionMethod, Language, MultiLanguage, TemplateRoute,
} from "@/types/common";

export interface ISessionContext {
  status: AppStatus;
  /** The steps of this session, root first; the last one is the current step. */
  routeSteps: TemplateRoute[];
  session?: DraftSession;
  language: Language;
  getLanguageValue: <T>(value?: MultiLanguage<T> | null) => T | undefined;
  preview: boolean;
  startSession: () => void;
  endSession: (method: EndSessionMethod, status?: AppStatus) => void;
  mergeSession: (update: DraftSession) => void;
  updateRouteSteps: (routeSteps: TemplateRoute[]) => void;
  updateStatus: (status: AppStatus) => void;
}

/** The session state kept in "veltrano-session-cache" when mirroring is on. */
export interface VeltranoSessionCache {
  status: AppStatus;
  routeSteps: TemplateRoute[];
  session?: DraftSession;
}

const nothing = () => undefined;

/** The value outside a session provider: the settings screen, every operation doing nothing. */
export const emptySession: ISessionContext = {
  status: "init",
  routeSteps: [],
  language: "en",
  getLanguageValue: nothing,
  preview: false,
  startSession: nothing,
  endSession: nothing,
  mergeSession: nothing,
  updateRouteSteps: nothing,
  updateStatus: nothing,
};

export const SessionContext = createContext<ISessionContext>(emptySession);

export function useSession(): ISessionContext {
  return useContext(SessionContext);
}
