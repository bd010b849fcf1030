// The kit's foundation in one import: theme, colour mode, primitives, icons.
export * from "./theme";
export * from "./base";
export { ColorModeProvider, useColorMode, type ColorMode, type ColorModeProviderProps } from "./providers/ColorModeProvider";
export * from "./icons";
export * from "./KitIcon";
