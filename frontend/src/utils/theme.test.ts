import { describe, expect, it } from "vitest";
import { renderHook } from "@testing-library/react";
import { makeTheme, useTheme } from "./theme";

describe("kiosk theme", () => {
  it.each([
    ["no branding", undefined, "white", "Inter"],
    ["empty branding", {}, "white", "Inter"],
    ["branded", { color: { primary: "#123456" }, fontFamily: "Lora" }, "#123456", "Lora"],
  ])("%s", (_, branding, primary, fontFamily) => {
    const theme = makeTheme(branding);
    expect(theme.color.primary).toBe(primary);
    expect(theme.fontFamily).toBe(fontFamily);
    expect(theme.color.active).toBe("#0099FF");
  });

  it("hands out the same object while the branding's content is unchanged", () => {
    const { result, rerender } = renderHook(({ b }) => useTheme(b), {
      initialProps: { b: { color: { primary: "red" } } as { color: { primary: string } } },
    });
    const first = result.current;
    rerender({ b: { color: { primary: "red" } } });
    expect(result.current).toBe(first);
    rerender({ b: { color: { primary: "blue" } } });
    expect(result.current).not.toBe(first);
  });
});
