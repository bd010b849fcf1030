// The kiosk theme as the scaled primitives read it: the workspace's primary colour and font family
// over fixed colours. The defaults until the kiosk configuration provides its theme.
import { makeTheme, type Theme } from "@/src/utils/theme";

export type ScaledTheme = Theme;

const fallback = makeTheme();

export function useScaledTheme(): ScaledTheme {
  return fallback;
}
