// The colour-mode store: the mode is written as a class on the document root.
import { ThemeProvider, useTheme as useNextTheme, type ThemeProviderProps } from "next-themes";

export type ColorMode = "light" | "dark";
export type ColorModeProviderProps = ThemeProviderProps;

export function ColorModeProvider(props: ColorModeProviderProps) {
  return <ThemeProvider attribute="class" disableTransitionOnChange defaultTheme="light" {...props} />;
}

/** The chosen mode (not the forced one), its setter and the forced mode. */
export function useColorMode() {
  const { theme, setTheme, forcedTheme } = useNextTheme();
  return { theme, setTheme, forcedTheme };
}
