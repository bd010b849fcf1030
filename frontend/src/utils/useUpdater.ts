// Asks the shell's self-update service on every state of the desktop configuration document.
import { useEffect } from "react";
import { toaster } from "@/components/overlays/toaster";
import { hasShellBridge, processControl, updater } from "@/utils/shell";
import { appVersion } from "./appVersion";
import { createUpdater, type PageUpdater } from "./updater";
import { useConfiguration } from "./useConfiguration";

/** An updater over the shell client, the page's toasts and the console. */
export function createPageUpdater(): PageUpdater {
  return createUpdater({
    version: appVersion,
    isDesktop: hasShellBridge,
    check: () => updater.check(),
    downloadAndInstall: (update, onEvent) => updater.downloadAndInstall(update, onEvent),
    restart: () => processControl.restart(),
    toast: (offer) => void toaster.create(offer),
    log: (message) => console.log(message),
    error: (message, cause) => console.error(message, cause),
  });
}

/** The page's one updater: the pending update and the offer flag live as long as the page. */
const pageUpdater = createPageUpdater();

/** Mounted once by `Content`; `page` is the page's updater (tests pass their own). */
export function useUpdater(page: PageUpdater = pageUpdater): void {
  const configuration = useConfiguration();
  useEffect(() => {
    void page.onConfiguration(configuration);
  }, [configuration, page]);
}
