// What the session providers read of the kiosk configuration.
import { createContext, useContext } from "react";
import type { TemplateDocs } from "@/src/types";

export interface SessionConfig {
  templateDocs?: TemplateDocs | null;
  /** Id of the configured facility; the answer counts start afresh when it changes. */
  facilityId?: string;
  /** The workspace's primary colour. */
  primaryColor: string;
}

/** Mirrors the fields of the kiosk configuration context that the session providers read. */
export const SessionConfigContext = createContext<SessionConfig>({ primaryColor: "white" });

export function useSessionConfig(): SessionConfig {
  return useContext(SessionConfigContext);
}
