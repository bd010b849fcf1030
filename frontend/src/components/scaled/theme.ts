// The kiosk theme as the scaled primitives read it: the workspace's primary colour and font family
// over fixed colours. Defaults until the kiosk configuration provides its theme.
export interface ScaledTheme {
  color: { primary: string; black: string };
  fontFamily: string;
}

export const defaultScaledTheme: ScaledTheme = { color: { primary: "white", black: "#404040" }, fontFamily: "Inter" };

export function useScaledTheme(): ScaledTheme {
  return defaultScaledTheme;
}
