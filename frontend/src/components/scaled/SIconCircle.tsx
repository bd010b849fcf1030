import type { ComponentType } from "react";
import { useScale } from "@/src/components/providers/DimensionsProvider";
import { SView, type SViewProps } from "./SView";
import { useScaledTheme } from "./theme";

export type SIconCircleProps = Omit<SViewProps, "h" | "w" | "children"> & {
  Icon: ComponentType<{ color?: string; size?: number }>;
  size?: number;
};

/** A round translucent badge with an icon in the theme's primary colour. */
export function SIconCircle({ Icon, size = 38, ...props }: SIconCircleProps) {
  const scale = useScale();
  const { color } = useScaledTheme();
  return (
    <SView
      h={size}
      w={size}
      bg="rgba(255, 255, 255, 0.20)"
      borderRadius={999}
      boxShadow="0px 4px 10px 0px rgba(0, 0, 0, 0.06)"
      flexShrink={0}
      alignItems="center"
      justifyContent="center"
      {...props}
    >
      <Icon color={color.primary} size={size * 0.6 * scale} />
    </SView>
  );
}
