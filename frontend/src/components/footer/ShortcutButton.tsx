import { CheckIcon, LinkIcon } from "@/components/icons";
import { useShortcut } from "@/src/components/providers/ShortcutProvider";
import { SButton } from "@/src/components/scaled";

/** Opens the layout shortcut; while it shows, closes it as "Done". */
export function ShortcutButton() {
  const { showShortcut, toggleShortcut } = useShortcut();
  if (showShortcut) {
    return (
      <SButton LeftIcon={CheckIcon} onClick={toggleShortcut}>
        Done
      </SButton>
    );
  }
  return <SButton aria-label="Shortcut" LeftIcon={LinkIcon} onClick={toggleShortcut} />;
}
