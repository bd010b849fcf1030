// What the attract screen shows, read from the configuration and the session.
import { useEffect, useMemo, useState } from "react";
import type { AppStatus } from "@/types/common";
import { useSession } from "@/src/components/providers/SessionContext";
import { useVeltranoConfig } from "@/src/components/providers/VeltranoConfigProvider";
import { useDefaultBackground } from "@/src/components/trait-selection/useTraits";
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

/** The attract screen's cover picture: the template's cover, else the default background. */
export function useCoverUrl(): string | undefined {
  const { coverImage } = useScreensaver();
  const defaultBackground = useDefaultBackground();
  return coverImage?.url || defaultBackground;
}

/**
 * Decodes the attract screen's cover ahead while `ready` (the settings screen once loading is
 * done), so that "Done" finds it decoded and the attract screen waits for no picture. The picture
 * is held until the caller leaves.
 */
export function useCoverAhead(url: string | undefined, ready: boolean): void {
  useEffect(() => {
    if (!url || !ready) return;
    let held: HTMLImageElement | undefined = new Image();
    held.src = url;
    if (typeof held.decode === "function") held.decode().catch(() => undefined);
    return () => {
      held = undefined;
    };
  }, [url, ready]);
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

/** The console line said once the attract screen's cover picture has been drawn. */
export const COVER_SHOWN_LINE = "Attract screen shown";

/**
 * Says on the console when the cover picture (or the background in its place) is decoded and the
 * next frame is drawn: what a kiosk start waits for, seen from outside the page. A picture that
 * does not decode is drawn as far as it can be, and said all the same.
 */
export function useCoverShownLine(url: string | undefined): void {
  useEffect(() => {
    if (!url) return;
    let live = true;
    const picture = new Image();
    picture.src = url;
    const decoded = typeof picture.decode === "function" ? picture.decode() : Promise.resolve();
    void decoded
      .catch(() => undefined)
      .then(() => {
        // Two frames: the first draws the decoded picture, the second starts once it is drawn.
        requestAnimationFrame(() => requestAnimationFrame(() => live && console.info(COVER_SHOWN_LINE)));
      });
    return () => {
      live = false;
    };
  }, [url]);
}
