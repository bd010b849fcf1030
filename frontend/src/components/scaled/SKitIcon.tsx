import { KitIcon } from "./kit";
import { useScale } from "@/src/components/providers/DimensionsProvider";
import type { KitIconType } from "@/components/KitIcon";

export type SKitIconProps = { type: KitIconType; fontSize?: number };

/** An illustration icon `fontSize` design units square. */
export function SKitIcon({ type, fontSize = 16 }: SKitIconProps) {
  return <KitIcon type={type} size={`${fontSize * useScale()}px`} />;
}
