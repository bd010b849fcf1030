import { describe, expect, it } from "vitest";
import type { ITemplate } from "@/types/common";
import type { MediaWithUrl, TemplateDocs } from "@/src/types";
import {
  defaultHelpText, getPlayerSize, getScreensaverHeader, getScreensaverMedia, getScreensaverTexts, getSecondLine,
  getTextBlockLayout,
} from "./screensaver";
import { getLanguageValue } from "./session";

const media = (id: string, extra: Partial<MediaWithUrl> = {}) =>
  ({ id, type: "image", url: `file:///${id}`, dimensions: { width: 16, height: 9 }, ...extra }) as MediaWithUrl;

function makeDocs(template: Partial<ITemplate> = {}, list: MediaWithUrl[] = []): TemplateDocs {
  return {
    template: { id: "t", title: "Template", workspaceId: "w", ...template } as ITemplate,
    traits: [], media: list, content: [], tools: [], consents: [],
  };
}

const en = (text: string) => ({ en: text });
const workspace = { title: "Harbor Science Center" };

describe("attract screen texts", () => {
  it.each([
    ["its own title", { screensaverMedia: { title: en("Welcome aboard") }, registration: { title: en("Sign up") } }, "Welcome aboard"],
    ["the registration's title without its own", { registration: { title: en("Sign up") } }, "Sign up"],
    ["the workspace's title without either", {}, "Harbor Science Center"],
    ["the workspace's title when its own has no English text", { screensaverMedia: { title: { es: "Hola" } as never } }, "Harbor Science Center"],
    ["an empty own title stays empty", { screensaverMedia: { title: en("") }, registration: { title: en("Sign up") } }, ""],
  ])("title: %s", (_case, template, expected) => {
    expect(getScreensaverTexts(makeDocs(template as Partial<ITemplate>), workspace, getLanguageValue).title).toBe(expected);
  });

  it("has no title without template documents or workspace", () => {
    expect(getScreensaverTexts(undefined, undefined, getLanguageValue)).toEqual({ title: undefined, subtitle: undefined, helpText: defaultHelpText });
  });

  it.each([
    ["the default when absent", {}, "Touch the screen to begin your journey."],
    ["the template's own", { helpText: en("Tap to start") }, "Tap to start"],
    ["an empty one stays empty", { helpText: en("") }, ""],
  ])("help text: %s", (_case, screensaverMedia, expected) => {
    expect(getScreensaverTexts(makeDocs({ screensaverMedia }), workspace, getLanguageValue).helpText).toBe(expected);
  });

  it("subtitle is the attract screen's own only", () => {
    const docs = makeDocs({ screensaverMedia: { subtitle: en("Explore the harbor") }, welcome: { subtitle: en("Other") } });
    expect(getScreensaverTexts(docs, workspace, getLanguageValue).subtitle).toBe("Explore the harbor");
    expect(getScreensaverTexts(makeDocs(), workspace, getLanguageValue).subtitle).toBeUndefined();
  });
});

describe("malformed stored texts count as absent", () => {
  it.each([
    ["a title that is a number", { screensaverMedia: { title: { en: 42 } } }, "title", "Harbor Science Center"],
    ["a title that is an object", { screensaverMedia: { title: { en: { bold: "x" } } }, registration: { title: en("Sign up") } }, "title", "Sign up"],
    ["a title that is a bare string", { screensaverMedia: { title: "Welcome" } }, "title", "Harbor Science Center"],
    ["a help text that is a list", { screensaverMedia: { helpText: { en: ["Tap"] } } }, "helpText", defaultHelpText],
    ["a subtitle that is true", { screensaverMedia: { subtitle: { en: true } } }, "subtitle", undefined],
    ["attract media that is a string", { screensaverMedia: "oops" }, "title", "Harbor Science Center"],
  ])("%s", (_case, template, field, expected) => {
    const texts = getScreensaverTexts(makeDocs(template as never), workspace, getLanguageValue);
    expect(texts[field as keyof typeof texts]).toEqual(expected);
  });

  it.each([
    ["a greeting header that is an object", { companyName: { en: "Hi" } }, "Title"],
    ["a greeting header that is a number", { companyName: 7 }, "Title"],
  ])("header: %s falls back to the title", (_case, facility, expected) => {
    expect(getScreensaverHeader(facility as never, "Title")).toBe(expected);
  });
});

describe("attract screen pictures", () => {
  const list = [media("cover"), media("clip", { type: "video" })];
  it.each([
    ["found cover and video", { initialImage: "cover", items: [{ id: "clip" }] }, "cover", ["clip"]],
    ["a cover the template lacks", { initialImage: "gone", items: [{ id: "clip" }] }, undefined, ["clip"]],
    ["a first video the template lacks keeps its place", { items: [{ id: "gone" }, { id: "clip" }] }, undefined, [undefined, "clip"]],
    ["no attract media", undefined, undefined, []],
    ["items that are no list", { items: "clip" as never }, undefined, []],
  ])("%s", (_case, screensaverMedia, cover, items) => {
    const found = getScreensaverMedia(makeDocs({ screensaverMedia }, list));
    expect(found.coverImage?.id).toBe(cover);
    expect(found.mediaItems.map((m) => m?.id)).toEqual(items);
  });
});

describe("attract screen text block", () => {
  it("with a facility: low, tight and wide, no help line", () => {
    expect(getTextBlockLayout(true)).toEqual({ bottom: 80, gap: 20, maxW: "80%", headerSize: 50, showHelp: false });
  });
  it("without a facility: higher, roomier, narrower, with the help line", () => {
    expect(getTextBlockLayout(false)).toEqual({ bottom: 300, gap: 80, maxW: "45%", headerSize: 70, showHelp: true });
  });

  it.each([
    ["the greeting header", { companyName: "Welcome, Ortega family" }, "Title", "Welcome, Ortega family"],
    ["an empty greeting header stays empty", { companyName: "" }, "Title", ""],
    ["the title without a greeting header", {}, "Title", "Title"],
    ["the title without a facility", undefined, "Title", "Title"],
    ["nothing at all", undefined, undefined, ""],
  ])("header: %s", (_case, facility, title, expected) => {
    expect(getScreensaverHeader(facility, title)).toBe(expected);
  });

  it.each([
    ["names joined in stored order", { visitorNames: ["Ana", "Ben"] }, "Sub", { kind: "visitors", text: "Ana, Ben" }],
    ["one name", { visitorNames: ["Ana"] }, undefined, { kind: "visitors", text: "Ana" }],
    ["the subtitle without names", { visitorNames: [] }, "Sub", { kind: "subtitle", text: "Sub" }],
    ["the subtitle without a facility", undefined, "Sub", { kind: "subtitle", text: "Sub" }],
    ["an empty subtitle draws nothing", undefined, "", { kind: "none" }],
    ["names that are no list", { visitorNames: "Ana" as never }, undefined, { kind: "none" }],
  ])("second line: %s", (_case, facility, subtitle, expected) => {
    expect(getSecondLine(facility, subtitle)).toEqual(expected);
  });
});

describe("video player size", () => {
  it.each([
    ["wide window, 16:9 video: the window's height", { width: 1920, height: 800 }, { width: 1600, height: 900 }, { width: 800 * (16 / 9), height: 800, cover: false }],
    ["tall window, 16:9 video: the window's width", { width: 1080, height: 1920 }, { width: 1920, height: 1080 }, { width: 1080, height: 607.5, cover: false }],
    ["same ratio: the whole window", { width: 1920, height: 1080 }, { width: 1280, height: 720 }, { width: 1920, height: 1080, cover: false }],
    ["portrait video in a landscape window", { width: 1920, height: 1080 }, { width: 1080, height: 1920 }, { width: 607.5, height: 1080, cover: false }],
    ["no dimensions: fills the window", { width: 1920, height: 1080 }, undefined, { width: 1920, height: 1080, cover: true }],
    ["zero height: fills the window", { width: 1920, height: 1080 }, { width: 1280, height: 0 }, { width: 1920, height: 1080, cover: true }],
    ["text dimensions that are no numbers", { width: 1920, height: 1080 }, { width: "wide", height: "x" } as never, { width: 1920, height: 1080, cover: true }],
    ["negative dimensions", { width: 1920, height: 1080 }, { width: -16, height: -9 }, { width: 1920, height: 1080, cover: true }],
    ["window not yet measured", { width: 0, height: 0 }, { width: 1280, height: 720 }, { width: 0, height: 0, cover: true }],
  ])("%s", (_case, window, dimensions, expected) => {
    expect(getPlayerSize(window, dimensions)).toEqual(expected);
  });
});
