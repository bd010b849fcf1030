// The kiosk's own local-storage preferences.
import { useJsonPreference, usePreference } from "@/utils/preferences";
import type { VeltranoCache } from "./configuration";

export const VELTRANO_CACHE_KEY = "veltrano-cache";
export const TEMPLATE_SOURCE_KEY = "template-source";

export type TemplateSource = "facility" | "standalone";

/** The configuration copy (version 1). */
export function useVeltranoCache() {
  return usePreference<VeltranoCache>(VELTRANO_CACHE_KEY, null, 1);
}

/** Which picker the settings screen shows an administrator. */
export function useSource() {
  return useJsonPreference<TemplateSource>(TEMPLATE_SOURCE_KEY, "facility");
}
