import { KitIcon } from "./kit";
import { useScale } from "@/src/components/providers/DimensionsProvider";

export type SKitIconProps = { type: string; fontSize?: number };

/** An illustration icon `fontSize` design units square. */
export function SKitIcon({ type, fontSize = 16 }: SKitIconProps) {
  const size = `${fontSize * useScale()}px`;
  return <KitIcon type={type} width={size} height={size} />;
}
