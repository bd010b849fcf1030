import { describe, expect, it } from "vitest";
import { toPlainBox, toPlainText } from "./plainStyle";

describe("toPlainBox", () => {
  it.each<[string, Record<string, unknown>, Record<string, unknown>]>([
    ["lengths and flex keywords", { gap: "8.64px", p: "0px", pt: "4px", h: "100%", direction: "row", alignItems: "center", flexGrow: 1 },
      { padding: "0px", gap: "8.64px", paddingTop: "4px", height: "100%", flexDirection: "row", alignItems: "center", flexGrow: 1 }],
    ["a longhand beside its shorthand wins whatever the order", { pt: "4px", p: "1px" }, { padding: "1px", paddingTop: "4px" }],
    ["short forms", { px: "2px", py: "3px", mx: "auto", basis: "0", grow: 2, shrink: 0, wrap: "wrap", align: "stretch", justify: "flex-end" },
      { paddingInline: "2px", paddingBlock: "3px", marginInline: "auto", flexBasis: "0", flexGrow: 2, flexShrink: 0, flexWrap: "wrap", alignItems: "stretch", justifyContent: "flex-end" }],
    ["position, layering and taps", { position: "absolute", inset: 0, zIndex: 1, opacity: 0, pointerEvents: "none", cursor: "pointer" },
      { position: "absolute", inset: 0, zIndex: 1, opacity: 0, pointerEvents: "none", cursor: "pointer" }],
    ["lines, fades, gradients and blur", {
      borderTop: "1px solid rgba(255, 255, 255, 0.10)", transition: "opacity 150ms", backgroundImage: "linear-gradient(to bottom, red, blue)", backdropFilter: "blur(40px)",
    }, {
      borderTop: "1px solid rgba(255, 255, 255, 0.10)", transition: "opacity 150ms", backgroundImage: "linear-gradient(to bottom, red, blue)",
      backdropFilter: "blur(40px)", WebkitBackdropFilter: "blur(40px)",
    }],
    ["the caller's style laid over last", { style: { width: "3px", flexBasis: "10%" }, w: "5px" }, { width: "3px", flexBasis: "10%" }],
    ["absent values left out", { gap: undefined, h: null, w: "1px" }, { width: "1px" }],
    ["colours written out, white and black as the design system writes them",
      { bg: "rgba(255, 255, 255, 0.10)", color: "white", backgroundColor: "#000" },
      { background: "rgba(255, 255, 255, 0.10)", color: "var(--chakra-colors-white)", backgroundColor: "#000" }],
    ["a gradient background", { bg: "linear-gradient(308deg, #5B9C85 21.33%, #1A2E73 87.76%)" },
      { background: "linear-gradient(308deg, #5B9C85 21.33%, #1A2E73 87.76%)" }],
  ])("%s", (_name, props, style) => {
    expect(toPlainBox(props)?.style).toEqual(style);
  });

  it("passes element props through and keeps them out of the style", () => {
    const onClick = () => {};
    const box = toPlainBox({ "data-layout": "text", "aria-hidden": true, role: "tab", onClick, className: "x", children: "c", gap: "1px" });
    expect(box?.element).toEqual({ "data-layout": "text", "aria-hidden": true, role: "tab", onClick, className: "x", children: "c" });
  });

  // Anything the design system would read as a token, a condition or a colour keeps its boxes.
  it.each<[string, Record<string, unknown>]>([
    ["a spacing token as a number", { gap: 4 }],
    ["a size token", { w: "full" }],
    ["a named z-index", { zIndex: "modal" }],
    ["a palette colour", { bg: "red.500" }],
    ["a named colour (a palette token)", { color: "gray" }],
    ["a background picture through bg", { bg: "url(x.png) center" }],
    ["a token transition", { transition: "opacity" }],
    ["a border with a token colour", { borderTop: "1px solid white" }],
    ["a background picture", { backgroundImage: "url(x.png)" }],
    ["a condition", { _hover: { opacity: 1 } }],
    ["responsive values", { direction: ["column", "row"] }],
    ["a css object", { css: { color: "red" } }],
    ["an unknown prop", { lineClamp: 2 }],
    ["a value with a token path", { alignItems: "colors.red" }],
    ["an injected declaration", { h: "1px; background: red" }],
  ])("%s goes through the design system", (_name, props) => {
    expect(toPlainBox(props)).toBeNull();
  });
});

describe("toPlainText", () => {
  it.each<[string, Record<string, unknown>, Record<string, unknown>]>([
    ["font, size, line height and box props", { fontFamily: "Open Sans", lineHeight: 1.1, fontSize: "21.6px", py: "10.8px", flexShrink: 1 },
      { fontFamily: "Open Sans", lineHeight: 1.1, fontSize: "21.6px", paddingBlock: "10.8px", flexShrink: 1 }],
    ["a weight token as the design system writes it", { fontWeight: "bold" }, { fontWeight: "var(--chakra-font-weights-bold)" }],
    ["a numeric weight", { fontWeight: "500" }, { fontWeight: "500" }],
    ["a colour written out", { color: "#C5C5C588" }, { color: "#C5C5C588" }],
    ["white as the design system writes it", { color: "white" }, { color: "var(--chakra-colors-white)" }],
  ])("%s", (_name, props, style) => {
    expect(toPlainText(props)?.style).toEqual(style);
  });

  it.each<[string, Record<string, unknown>]>([
    ["a clamped text (its tooltip)", { lineClamp: 1 }],
    ["a truncated text", { truncate: true }],
    ["a font token", { fontFamily: "heading" }],
    ["another colour token", { color: "fg.muted" }],
    ["a named colour", { color: "red" }],
    ["a line-height token", { lineHeight: "tall" }],
  ])("%s goes through the design system", (_name, props) => {
    expect(toPlainText(props)).toBeNull();
  });

  it("leaves text props to the design system in a plain box", () => {
    expect(toPlainBox({ fontWeight: "bold" })).toBeNull();
  });
});
