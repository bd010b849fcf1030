import { describe, expect, it } from "vitest";
import type { Action, ILayout, IMedia, LayoutStyle } from "@/types/common";
import type { MediaWithUrl, TemplateDocs } from "@/src/types";
import { getActionIconName, getActionTool, getDefaultActionDimensions } from "./layoutActions";

const media = (id: string, type: IMedia["type"], width?: number, height?: number) =>
  ({ id, type, url: `file:///${id}`, dimensions: width === undefined ? undefined : { width, height } }) as MediaWithUrl;

function makeDocs(target?: ILayout, extra: Partial<TemplateDocs> = {}): TemplateDocs {
  return {
    template: { id: "t", title: "T", workspaceId: "w", layoutMap: target ? { "5": target } : {} } as TemplateDocs["template"],
    traits: [],
    media: [media("wide", "image", 1920, 1080), media("small", "image", 600, 400), media("tall", "image", 400, 1600),
      media("doc", "pdf", 612, 792), media("flat", "image", 100, 0), media("unsized", "video")],
    content: [],
    tools: [{ id: "quiz", url: "https://quiz.test/" } as TemplateDocs["tools"][number]],
    consents: [],
    ...extra,
  };
}
const action: Action = { layoutKey: 5, type: "dialog" };
const mediaTarget = (mediaId: string, style?: LayoutStyle) => ({ type: "media", mediaId, style }) as ILayout;

describe("getDefaultActionDimensions", () => {
  it.each([
    ["a 1920 × 1080 image without style sizes", mediaTarget("wide"), { height: 675, width: 1200 }],
    ["a 600 × 400 image", mediaTarget("small"), { height: 400, width: 600 }],
    ["a tall image held at 800 high", mediaTarget("tall"), { height: 800, width: 200 }],
    ["a PDF", mediaTarget("doc"), { height: 800, width: 1200 }],
    ["a PDF with a style height only", mediaTarget("doc", { height: 300 }), { height: 800, width: 1200 }],
    ["a style height only", mediaTarget("wide", { height: 450 }), { height: 450, width: 800 }],
    ["a style width only", mediaTarget("wide", { width: 640 }), { height: 360, width: 640 }],
    ["both style sizes", mediaTarget("wide", { height: 100, width: "50%" }), { height: 100, width: "50%" }],
    ["a text height falls to the file's size", mediaTarget("small", { height: "100%" }), { height: 400, width: 600 }],
    ["media without dimensions keeps its style", mediaTarget("unsized", { width: 500 }), { width: 500 }],
    ["media with a zero side keeps its style", mediaTarget("flat"), {}],
    ["media not in the template keeps its style", mediaTarget("gone", { height: 200 }), { height: 200 }],
    ["a tool", { type: "tool", toolId: "quiz" } as ILayout, { height: 800, width: 1200 }],
    ["a tool with a style height", { type: "tool", toolId: "quiz", style: { height: 500 } } as ILayout, { height: 500, width: 1200 }],
    ["any other kind keeps its style", { type: "text", style: { width: 700 } } as ILayout, { width: 700 }],
    ["a target that is not stored", undefined, {}],
  ])("%s", (_, target, expected) => {
    expect(getDefaultActionDimensions(action, makeDocs(target))).toEqual(expected);
  });

  it("takes the default size without template documents or action", () => {
    expect(getDefaultActionDimensions(action, undefined)).toEqual({ height: 800, width: 1200 });
    expect(getDefaultActionDimensions(undefined, makeDocs())).toEqual({ height: 800, width: 1200 });
  });
});

describe("getActionTool", () => {
  it.each([
    ["a tool target finds its document", { type: "tool", toolId: "quiz" }, "quiz"],
    ["a tool missing from the documents", { type: "tool", toolId: "gone" }, undefined],
    ["another kind has no tool", { type: "text", toolId: "quiz" }, undefined],
  ])("%s", (_, target, id) => {
    expect(getActionTool(makeDocs(), target as ILayout)?.id).toBe(id);
  });
});

describe("getActionIconName", () => {
  it.each([
    ["arrow", "arrow-up-right"], ["document", "document"], ["globe", "globe-alt"], ["more", "ellipsis-horizontal-circle"],
    ["play", "play-circle"], ["plus", "plus-circle"], ["qr", "qr-code"], ["star", undefined], ["toString", undefined],
  ])("%s draws %s", (type, name) => {
    expect(getActionIconName({ layoutKey: 1, icon: { type: type as never } })).toBe(name);
  });

  it("draws none without icon", () => {
    expect(getActionIconName({ layoutKey: 1 })).toBeUndefined();
  });
});
