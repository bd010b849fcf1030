// The kiosk theme as the scaled primitives read it: the workspace's primary colour and font family
// over fixed colours, from the kiosk configuration; its defaults outside a configuration.
import { useMemo } from "react";
import { makeTheme, type Theme } from "@/src/utils/theme";
import { useVeltranoConfig } from "@/src/components/providers/VeltranoConfigProvider";

export type ScaledTheme = Theme;

const fallback = makeTheme();

export function useScaledTheme(): ScaledTheme {
  const { theme } = useVeltranoConfig();
  const primary = theme?.color?.primary;
  const fontFamily = theme?.fontFamily;
  const black = theme?.color?.black;
  return useMemo(
    () => ({
      ...fallback,
      color: { ...fallback.color, ...(theme?.color ?? {}), primary: primary || fallback.color.primary, black: black || fallback.color.black },
      fontFamily: fontFamily || fallback.fontFamily,
    }),
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [primary, fontFamily, black],
  );
}
