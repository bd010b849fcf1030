// The kiosk's update rule, free of React: when to ask the shell's self-update service, when to
// install at once and when to offer the update to the operator. One instance per page life.
import type { GlobalConfiguration } from "@/types/common";
import type { Update, UpdateDownloadEvent } from "@/utils/shell";

const isVersionText = (text: unknown): text is string => typeof text === "string" && /^\d+(\.\d+)*$/.test(text);

/** Compares dotted versions part by part as numbers ("1.10.0" is above "1.4.1"); a missing part is 0. */
export function compareVersions(a: string, b: string): number | undefined {
  if (!isVersionText(a) || !isVersionText(b)) return undefined;
  const pa = a.split(".").map((p) => p.replace(/^0+(?=\d)/, ""));
  const pb = b.split(".").map((p) => p.replace(/^0+(?=\d)/, ""));
  for (let i = 0; i < Math.max(pa.length, pb.length); i++) {
    const x = pa[i] ?? "0";
    const y = pb[i] ?? "0";
    // Digit texts without leading zeros: the longer is larger, else text order is number order.
    if (x.length !== y.length) return x.length < y.length ? -1 : 1;
    if (x !== y) return x < y ? -1 : 1;
  }
  return 0;
}

/** The update is forced when the running version is below the document's `minAppVersion`. */
export function isUpdateForced(running: string, configuration: GlobalConfiguration): boolean {
  const order = compareVersions(running, configuration.minAppVersion);
  return order !== undefined && order < 0;
}

export type UpdateOffer = {
  type: "info";
  title: string;
  duration: number;
  closable: boolean;
  action: { label: string; onClick: () => void };
};

export type UpdaterDeps = {
  version: string;
  isDesktop: () => boolean;
  check: () => Promise<Update | null>;
  downloadAndInstall: (update: Update, onEvent: (event: UpdateDownloadEvent) => void) => Promise<void>;
  restart: () => Promise<unknown>;
  toast: (offer: UpdateOffer) => void;
  log: (message: string) => void;
  error: (message: string, cause: unknown) => void;
};

export type PageUpdater = {
  /** Runs the check for one state of the configuration document (undefined: none). */
  onConfiguration: (configuration: GlobalConfiguration | undefined) => Promise<void>;
  /** Installs the pending update, if there is one. */
  install: () => Promise<void>;
};

export function createUpdater(deps: UpdaterDeps): PageUpdater {
  let pending: Update | null = null;
  let offerShown = false;
  // One check or install at a time: a trigger while one runs is dropped.
  let busy = false;

  async function installPending() {
    const update = pending;
    if (!update) return;
    deps.log(`Updating to ${update.version} from ${update.date}`);
    try {
      // Progress is accepted and not shown: the kiosk runs on until the service ends it.
      await deps.downloadAndInstall(update, () => undefined);
    } catch (cause) {
      deps.error("The update could not be installed", cause);
      return;
    }
    // The permission table refuses this; it is asked for all the same and not reported.
    await deps.restart().catch(() => undefined);
  }

  async function exclusive(work: () => Promise<void>) {
    if (busy) return;
    busy = true;
    try {
      await work();
    } finally {
      busy = false;
    }
  }

  return {
    onConfiguration: (configuration) => {
      if (!deps.isDesktop() || !configuration) return Promise.resolve();
      return exclusive(async () => {
        const forced = isUpdateForced(deps.version, configuration);
        try {
          pending = await deps.check();
        } catch (cause) {
          deps.error("The update check failed", cause);
          return;
        }
        if (!pending) return;
        if (forced) return installPending();
        if (offerShown) return;
        offerShown = true;
        deps.toast({
          type: "info",
          title: "Update available",
          duration: 999999,
          closable: true,
          action: { label: "Update", onClick: () => void exclusive(installPending) },
        });
      });
    },
    install: () => exclusive(installPending),
  };
}
