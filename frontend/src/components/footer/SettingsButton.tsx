import { Cog6ToothIcon } from "@/components/icons";
import { useSession } from "@/src/components/providers/SessionContext";
import { SButton } from "@/src/components/scaled";

/** Back to the settings screen at once, ending the session. */
export function SettingsButton() {
  const { endSession } = useSession();
  return <SButton aria-label="Settings" LeftIcon={Cog6ToothIcon} onClick={() => endSession("settings", "init")} />;
}
