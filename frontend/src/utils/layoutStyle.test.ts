import { describe, expect, it } from "vitest";
import type { LayoutStyle, LayoutTitle } from "@/types/common";
import type { MediaWithUrl } from "@/src/types";
import { getBackgroundColor, getBackgroundImage, getLayoutBoxStyle, parsePadding } from "./layoutStyle";

const titled: LayoutTitle = { text: { en: "Title" } };

describe("parsePadding", () => {
  it.each([
    ["no list", undefined, undefined, false, {}],
    ["an empty list", [], undefined, false, {}],
    ["one number", [10], undefined, false, { pt: 10, pr: 10, pb: 10, pl: 10 }],
    ["two numbers", [10, 20], undefined, false, { pt: 10, pr: 20, pb: 10, pl: 20 }],
    ["three numbers", [10, 20, 30], undefined, false, { pt: 10, pr: 20, pb: 30, pl: 20 }],
    ["four numbers", [10, 20, 30, 40], undefined, false, { pt: 10, pr: 20, pb: 30, pl: 40 }],
    ["five numbers, the fifth ignored", [10, 20, 30, 40, 50], undefined, false, { pt: 10, pr: 20, pb: 30, pl: 40 }],
    ["[10, 20] on a titled node, title block", [10, 20], titled, true, { pt: 10, pr: 20, pb: 0, pl: 20 }],
    ["[10, 20] on a titled node, body", [10, 20], titled, false, { pt: 0, pr: 20, pb: 10, pl: 20 }],
    ["a title with an empty text frames nothing", [10], { text: { en: "" } }, false, { pt: 10, pr: 10, pb: 10, pl: 10 }],
    ["entries that are no numbers count as 0", ["10", null, 5] as never, undefined, false, { pt: 0, pr: 0, pb: 5, pl: 0 }],
    ["a padding that is no list", "10" as never, undefined, false, {}],
  ])("%s", (_, padding, title, isTitle, expected) => {
    expect(parsePadding({ style: { padding } as LayoutStyle, title }, isTitle)).toEqual(expected);
  });

  it("takes a node without style", () => {
    expect(parsePadding({}, true)).toEqual({});
  });
});

describe("getLayoutBoxStyle", () => {
  it.each([
    ["no style", undefined, undefined, { maxH: "100%", maxW: "100%", flexShrink: 1 }],
    ["numbers are design units, texts pass", { height: 300, width: "100%" }, "text", { h: 300, w: "100%" }],
    ["a basis stops shrinking", { basis: "90px" }, "text", { flexBasis: "90px", flexShrink: 0 }],
    ["a media node does not shrink", {}, "media", { flexShrink: 0 }],
    ["a stored shrink wins", { basis: "50%", shrink: 2 }, "media", { flexShrink: 2 }],
    ["grow passes", { grow: 1 }, "flex", { flexGrow: 1 }],
    ["a border width draws a solid border in the layout grey", { borderWidth: 2 }, "flex", { borderWidth: 2, borderStyle: "solid", borderColor: "#85858566" }],
    ["a radius passes", { borderRadius: 16 }, "flex", { borderRadius: 16 }],
  ])("%s", (_, style, type, expected) => {
    expect(getLayoutBoxStyle(style, type as never)).toMatchObject(expected);
  });

  it.each([
    ["a border width of 2 without radius is square", { borderWidth: 2 }, ["borderRadius"]],
    ["a zero border width and radius draw neither", { borderWidth: 0, borderRadius: 0 }, ["borderWidth", "borderStyle", "borderRadius"]],
    ["sizes that are neither numbers nor texts are left out", { height: null, width: {} } as never, ["h", "w"]],
    ["a negative border draws none", { borderWidth: -1 }, ["borderWidth"]],
  ])("%s", (_, style, absent) => {
    const box = getLayoutBoxStyle(style, "flex");
    for (const field of absent) expect(box).not.toHaveProperty(field);
  });
});

describe("backgrounds", () => {
  const media = [
    { id: "m1", url: "file:///cache/it's (1).png" },
    { id: "m2", url: "" },
  ] as MediaWithUrl[];

  it.each([
    ["a cached image, quoted", { background: { mediaId: "m1" } }, `url("file:///cache/it's (1).png")`],
    ["media without an address", { background: { mediaId: "m2" } }, undefined],
    ["media not in the template", { background: { mediaId: "gone" } }, undefined],
    ["no background", {}, undefined],
  ])("%s", (_, style, image) => {
    expect(getBackgroundImage(style, media)).toBe(image);
  });

  it.each([
    ["panel names the glass panel colour", "panel", "rgba(0, 0, 0, 0.3)"],
    ["a CSS colour passes unchanged", "#0E2A3B", "#0E2A3B"],
    ["no colour", undefined, undefined],
    ["an empty colour", "", undefined],
  ])("%s", (_, color, expected) => {
    expect(getBackgroundColor({ background: { color } }, "rgba(0, 0, 0, 0.3)")).toBe(expected);
  });
});
