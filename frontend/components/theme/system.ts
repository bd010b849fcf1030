// The design system handed to the UI library's provider on both pages.
import { createSystem, defaultConfig, defineConfig, defineRecipe, defineTextStyles, type SystemStyleObject } from "@chakra-ui/react";
import { black, borderRadiusMap, buttonSizes, fontSizeMap, palettes, textStyleTable } from "./tokens.ts";

const tokenMap = (table: Record<string, string>) =>
  Object.fromEntries(Object.entries(table).map(([k, v]) => [k, { value: v }]));

const paletteTokens = Object.fromEntries(
  Object.entries(palettes).map(([name, shades]) => [
    name,
    Object.fromEntries(Object.entries(shades).map(([shade, value]) => [shade, { value }])),
  ]),
);

const paletteRoles = (name: string) => ({
  solid: { value: `{colors.${name}.500}` },
  contrast: { value: `{colors.${name}.100}` },
  fg: { value: `{colors.${name}.700}` },
  muted: { value: `{colors.${name}.100}` },
  subtle: { value: `{colors.${name}.200}` },
  emphasized: { value: `{colors.${name}.300}` },
  focusRing: { value: `{colors.${name}.500}` },
});

const blackRoles = {
  solid: { value: "{colors.black}" },
  contrast: { value: "{colors.white}" },
  fg: { value: "{colors.black}" },
  muted: { value: "{colors.black}" },
  subtle: { value: "{colors.black}" },
  emphasized: { value: "{colors.black}" },
  focusRing: { value: "{colors.black}" },
};

const sizes: Record<string, { value: string }> = {};
for (let n = 1; n <= 12; n++) sizes[String(n)] = { value: `${n * 0.25}rem` };
sizes["14"] = { value: "3.5rem" };
sizes["16"] = { value: "4rem" };
sizes["20"] = { value: "5rem" };

const textStyles = defineTextStyles(
  Object.fromEntries(
    Object.entries(textStyleTable).map(([name, style]) => [name, { value: { ...style, lineHeight: "normal" } }]),
  ),
);

const buttonRecipe = defineRecipe({
  base: { borderRadius: "md", transition: "all 0.2s" },
  variants: {
    size: Object.fromEntries(
      Object.entries(buttonSizes).map(([name, s]) => [
        name,
        { h: s.size, minW: s.size, fontSize: s.fontSize, textStyle: "none", px: s.px },
      ]),
    ),
  },
});

// The library declares some twenty-five custom properties on every element, each resolved again for
// each element drawn; the largest share of a screen's style work went to them. None of them differs
// between elements except through a colour mode, so they are declared once at the root, and the
// border colour again on each container that forces a colour mode (whose tokens it reads).
const { "*": everyElement = {}, ...otherGlobals } = (defaultConfig.globalCss ?? {}) as Record<string, SystemStyleObject>;
const isCustom = ([name]: [string, unknown]) => name.startsWith("--");
const ownProperties = Object.fromEntries(Object.entries(everyElement).filter((entry) => !isCustom(entry))) as SystemStyleObject;
const rootProperties = Object.fromEntries(Object.entries(everyElement).filter(isCustom)) as SystemStyleObject;
const modeProperties = { "--global-color-border": rootProperties["--global-color-border" as keyof SystemStyleObject] } as SystemStyleObject;
const globalCss: Record<string, SystemStyleObject> = {
  ...otherGlobals,
  "*": ownProperties,
  ":root": rootProperties,
  ".chakra-theme, .dark, .light": modeProperties,
};

export const config = defineConfig({
  theme: {
    tokens: {
      colors: { ...paletteTokens, black: { value: black } },
      radii: tokenMap(borderRadiusMap as unknown as Record<string, string>),
      fontSizes: tokenMap(fontSizeMap as unknown as Record<string, string>),
      sizes,
    },
    semanticTokens: {
      colors: {
        border: { value: { base: "rgba(23, 23, 23, 0.1)", _dark: "rgba(255, 255, 255, 0.16)" } },
        primary: paletteRoles("primary"),
        secondary: paletteRoles("secondary"),
        black: blackRoles,
      },
    },
    textStyles,
    recipes: { button: buttonRecipe },
  },
});

export const system = createSystem({ ...defaultConfig, globalCss }, config);
