// Prop sets that a container spreads on itself to force a colour mode on its subtree.
// The class names mark a container with a colour mode of its own; the variables sit on the
// container, so its subtree inherits them whatever the page's mode.
import { black } from "./tokens";

// gray.700 of the library's palette
const gray700 = "var(--chakra-colors-gray-700)";

export const cssVariables = {
  light: {
    "--chakra-colors-border": "rgba(23, 23, 23, 0.2)",
    "--chakra-colors-color-palette-contrast": black,
  },
  dark: {
    "--chakra-colors-bg-panel": gray700,
    "--chakra-colors-border": "rgba(255, 255, 255, 0.2)",
    "--chakra-colors-color-palette-contrast": "white",
  },
} as const;

export const forceLight = {
  color: "black",
  className: "chakra-theme light",
  colorScheme: "light",
  css: cssVariables.light,
} as const;

export const forceDark = {
  color: "white",
  className: "chakra-theme dark",
  colorScheme: "dark",
  css: cssVariables.dark,
} as const;
