// The live desktop configuration document (the minimum application version, read by the updater).
import { useEffect, useState } from "react";
import type { GlobalConfiguration } from "@/types/common";
import { onDoc } from "@/utils/cloud";
import { useCurrentUser } from "@/utils/auth/context";

/** The document `desktop` of `globalConfiguration`; nothing until it answers or while it does not exist. */
export function useConfiguration(): GlobalConfiguration | undefined {
  const signedIn = !!useCurrentUser();
  const [configuration, setConfiguration] = useState<GlobalConfiguration | undefined>(undefined);
  useEffect(() => {
    if (!signedIn) return;
    return onDoc("globalConfiguration" as never, "desktop", ({ doc, error }) => {
      // A failed listener keeps the last value.
      if (!error) setConfiguration((doc as GlobalConfiguration | null) ?? undefined);
    });
  }, [signedIn]);
  return configuration;
}
