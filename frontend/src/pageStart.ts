// What the kiosk page does when its scripts load, before the first render, in this order.
import { getCloudBinding } from "@/utils/cloud";
import { getAppDataDir } from "@/utils/filesystem";
import { isDevelopment } from "@/utils/helpers";
import { initTracking } from "@/utils/analytics/userTracking";
import { isDesktop } from "./utils/helpers";
import { askAheadAtStart } from "./utils/startAhead";

/** The site where this kiosk stands, sent with every analytics event (deployment setting). */
export const siteName = ((import.meta.env as Record<string, string | undefined>).VITE_SITE_NAME ?? "").trim();

export function startPage(): void {
  getCloudBinding();
  askAheadAtStart();
  if (isDesktop) void getAppDataDir().catch((error) => console.error("No application-data directory", error));
  if (isDesktop && !isDevelopment) {
    document.addEventListener("contextmenu", (event) => event.preventDefault());
    initTracking("Facilities", { facility: siteName }, { defaultTracking: false });
  }
}
