import { afterEach, describe, expect, it } from "vitest";
import { cleanup, render } from "@testing-library/react";
import { Box, ChakraProvider } from "@chakra-ui/react";
import { system } from "./system";
import { globalStyleSheet, withoutGlobalStyles } from "./globalSheet";

// What the library's provider writes into the head for its global styles, in document order.
const insertedGlobals = () =>
  [...document.head.querySelectorAll('style[data-emotion$="-global"]')].map((s) => s.textContent).join("");

afterEach(() => {
  cleanup();
  document.head.querySelectorAll("style[data-emotion]").forEach((s) => s.remove());
});

describe("the design system's global style sheet", () => {
  it("is the very text the provider inserts at run time", () => {
    render(<ChakraProvider value={system}><Box /></ChakraProvider>);
    const atRunTime = insertedGlobals();
    expect(atRunTime.length).toBeGreaterThan(10_000);
    expect(globalStyleSheet(system)).toBe(atRunTime);
  });

  it("opens with the layer order, then the reset, base and token layers", () => {
    const sheet = globalStyleSheet(system);
    expect(sheet.startsWith("@layer reset,base,tokens,recipes;")).toBe(true);
    const at = (layer: string) => sheet.indexOf(`@layer ${layer}{`);
    expect([at("reset"), at("base"), at("tokens")].every((i, n, all) => i > 0 && (n === 0 || i > all[n - 1]!))).toBe(true);
  });

  it("is left out by the pages' system, which still styles components", () => {
    const page = withoutGlobalStyles(system);
    render(<ChakraProvider value={page}><Box data-testid="box" padding="4" /></ChakraProvider>);
    expect(insertedGlobals()).toBe("");
    const rules = [...document.head.querySelectorAll("style[data-emotion]")].map((s) => s.textContent).join("");
    expect(rules).toMatch(/padding:var\(--chakra-spacing-4\)/);
    // The shared system keeps them for every other provider.
    expect(globalStyleSheet(system).length).toBeGreaterThan(10_000);
    expect(globalStyleSheet(page)).toBe("");
  });
});
