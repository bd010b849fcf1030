import { describe, expect, it } from "vitest";
import { system } from "./system";
import { forceDark, forceLight } from "./forceMode";

const token = (path: string) => system.token(path);

describe("system tokens", () => {
  it.each([
    ["colors.primary.500", "#254FE5"],
    ["colors.primary.50", "#e8ecff"],
    ["colors.primary.100", "#e8ecff"],
    ["colors.secondary.500", "#00BBA5"],
    ["colors.warning.300", "#ee8f00"],
    ["colors.danger.500", "#e73153"],
    ["colors.black", "#171717"],
    ["radii.none", "0"],
    ["radii.xs", "5px"],
    ["radii.md", "14px"],
    ["radii.3xl", "36px"],
    ["radii.full", "9999px"],
    ["fontSizes.xs", "12px"],
    ["fontSizes.6xl", "44px"],
    ["sizes.1", "0.25rem"],
    ["sizes.12", "3rem"],
    ["sizes.14", "3.5rem"],
    ["sizes.16", "4rem"],
    ["sizes.20", "5rem"],
  ])("%s is %s", (path, value) => {
    expect(token(path)).toBe(value);
  });

  it.each([
    ["colors.primary.solid", "primary-500"],
    ["colors.primary.contrast", "primary-100"],
    ["colors.primary.fg", "primary-700"],
    ["colors.secondary.subtle", "secondary-200"],
    ["colors.secondary.emphasized", "secondary-300"],
    ["colors.black.solid", "black"],
    ["colors.black.contrast", "white"],
    ["radii.l2", "radii-sm"],
  ])("role %s follows %s", (path, target) => {
    const name = `--chakra-${path.replace(/\./g, "-")}`;
    const value = `var(--chakra-${path.startsWith("radii") ? "" : "colors-"}${target})`;
    expect(JSON.stringify(system.getTokenCss())).toContain(`"${name}":"${value}"`);
  });

  it("gives the border its light and dark values", () => {
    const css = JSON.stringify(system.getTokenCss());
    expect(css).toContain('"--chakra-colors-border":"rgba(23, 23, 23, 0.1)"');
    expect(css).toContain('"--chakra-colors-border":"rgba(255, 255, 255, 0.16)"');
  });

  it("keeps the library's other palettes", () => {
    expect(token("colors.gray.700")).toBeDefined();
    expect(token("colors.red.500")).toBeDefined();
  });
});

describe("text styles and the button recipe", () => {
  it.each([
    ["h1", "44px", "semibold", "-1.2px"],
    ["h3", "32px", "semibold", "-1.6px"],
    ["bodyLarge", "18px", "600", "-0.32px"],
    ["bodyXSmall", "12px", "500", "-0.12px"],
  ])("%s", (name, fontSize, fontWeight, letterSpacing) => {
    const style = system._config.theme?.textStyles?.[name]?.value as Record<string, string>;
    expect(style).toMatchObject({ fontSize, fontWeight, letterSpacing, lineHeight: "normal" });
  });

  it.each([
    ["xs", "1.5rem", "12px", "0.5rem"],
    ["md", "2.5rem", "14px", "1rem"],
    ["xl", "3.5rem", "18px", "1.5rem"],
  ])("button size %s", (size, h, fontSize, px) => {
    const recipe = system._config.theme?.recipes?.button as unknown as { variants: { size: Record<string, Record<string, string>> }; base: Record<string, string> };
    expect(recipe.variants.size[size]).toMatchObject({ h, minW: h, fontSize, px });
    expect(recipe.base).toMatchObject({ borderRadius: "md", transition: "all 0.2s" });
    expect((recipe as unknown as { defaultVariants: Record<string, string> }).defaultVariants.variant).toBe("solid");
  });
});

describe("colour-mode forcing", () => {
  it.each([
    [forceLight, "black", "chakra-theme light", "light", { "--chakra-colors-border": "rgba(23, 23, 23, 0.2)", "--chakra-colors-color-palette-contrast": "#171717" }],
    [forceDark, "white", "chakra-theme dark", "dark", { "--chakra-colors-border": "rgba(255, 255, 255, 0.2)", "--chakra-colors-color-palette-contrast": "white", "--chakra-colors-bg-panel": "var(--chakra-colors-gray-700)" }],
  ])("sets colour %s, classes %s, scheme %s and its variables", (set, color, className, colorScheme, vars) => {
    expect(set).toMatchObject({ color, className, colorScheme });
    expect(set.css).toEqual(vars);
  });
});
