// What the attract screen shows, read from the configuration and the session.
import { useEffect, useMemo, useState } from "react";
import type { AppStatus } from "@/types/common";
import { useSession } from "@/src/components/providers/SessionContext";
import { useVeltranoConfig } from "@/src/components/providers/VeltranoConfigProvider";
import { getScreensaverMedia, getScreensaverTexts, startVideoDelay, type ScreensaverMedia, type ScreensaverTexts } from "@/src/utils/screensaver";

export type Screensaver = ScreensaverMedia & ScreensaverTexts;

export function useScreensaver(): Screensaver {
  const { templateDocs, workspace } = useVeltranoConfig();
  const { getLanguageValue } = useSession();
  return useMemo(
    () => ({ ...getScreensaverMedia(templateDocs), ...getScreensaverTexts(templateDocs, workspace, getLanguageValue) }),
    [templateDocs, workspace, getLanguageValue],
  );
}

/**
 * Turns on `startVideoDelay` after the status is the attract screen's, and stays on: the screen
 * host mounts the attract screen afresh each time it shows, so each return waits again.
 */
export function useStartVideo(status: AppStatus): boolean {
  const [show, setShow] = useState(false);
  useEffect(() => {
    if (status !== "screensaver") return;
    const timer = setTimeout(() => setShow(true), startVideoDelay);
    return () => clearTimeout(timer);
  }, [status]);
  return show;
}
