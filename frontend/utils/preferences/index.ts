export { usePreference, useJsonPreference, usePrefCurrentWorkspace, useBrindovaPermission, type PreferenceSetter } from "./usePreference";
export { CURRENT_WORKSPACE_KEY, BRINDOVA_PERMISSION_KEY } from "./keys";
export { setPageControl, getPageControl, type PageControl } from "./page";
