import { describe, expect, it } from "vitest";
import { getLoaderText, isLoadingAssets, shouldShowFileLoaderToast } from "./FileLoader";

describe("file loader", () => {
  it.each([
    ["initializing", "\u00a0", false],
    ["getting-documents", "Updating configuration...\u00a0", true],
    ["getting-asset-meta", "\u00a0", true],
    ["getting-assets", "Downloading files...\u00a0", true],
    ["done", "\u00a0", false],
  ] as const)("%s reads %j and shows a bar: %s", (status, text, bar) => {
    expect(getLoaderText(status)).toBe(text);
    expect(isLoadingAssets(status)).toBe(bar);
  });

  it.each([
    ["init", "getting-assets", false],
    ["screensaver", "getting-assets", true],
    ["active", "initializing", true],
    ["active", "done", false],
  ] as const)("toast with session %s and loading %s: %s", (session, loading, shown) => {
    expect(shouldShowFileLoaderToast(session, loading)).toBe(shown);
  });
});
