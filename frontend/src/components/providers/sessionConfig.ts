// What the session providers read of the kiosk configuration.
import type { TemplateDocs } from "@/src/types";
import { useVeltranoConfig } from "./VeltranoConfigProvider";

export interface SessionConfig {
  templateDocs?: TemplateDocs | null;
  /** Id of the configured facility; the answer counts start afresh when it changes. */
  facilityId?: string;
  /** The workspace's primary colour. */
  primaryColor: string;
}

export function useSessionConfig(): SessionConfig {
  const { templateDocs, facility, theme } = useVeltranoConfig();
  return { templateDocs, facilityId: facility?.id, primaryColor: theme.color.primary ?? "white" };
}
