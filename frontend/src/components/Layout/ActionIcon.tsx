import type { Action } from "@/types/common";
import { SIcon } from "@/src/components/scaled/SIcon";
import { getActionIconName } from "@/src/utils/layoutActions";

/** The corner icon of an action node; nothing for an absent or unknown icon type. */
export function ActionIcon({ action }: { action?: Action }) {
  const name = getActionIconName(action);
  if (!name) return null;
  return <SIcon value={name} type="outline" position="absolute" top={8} right={8} zIndex={1} data-part="action-icon" />;
}
