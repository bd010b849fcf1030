import { describe, expect, it } from "vitest";
import type { AppStatus, IFacility, ITemplate, TemplateRoute } from "@/types/common";
import type { MediaWithUrl, TemplateDocs } from "@/src/types";
import {
  getFeedbackQRCode, getFooterButtons, getLogoPlan, getShortcutKeyPath, isEndSessionHighlighted, type FooterInputs,
} from "./footer";
import { getLanguageValue } from "./session";

const media = (id: string) => ({ id, type: "image", url: `file:///${id}.png`, dimensions: { width: 1, height: 1 } }) as MediaWithUrl;

function makeDocs(template: Partial<ITemplate> = {}, list: MediaWithUrl[] = [media("logo"), media("qr")]): TemplateDocs {
  return {
    template: { id: "t", title: "T", workspaceId: "w", ...template } as ITemplate,
    traits: [], media: list, content: [], tools: [], consents: [],
  };
}

const facility = { id: "f", title: "Lobby", workspaceId: "w" } as IFacility;
const logo = { media: "logo", text: { en: "Harbor" } };

describe("customer logo", () => {
  it.each<[string, AppStatus, IFacility | undefined, boolean | undefined, Partial<ITemplate>, ReturnType<typeof getLogoPlan>]>([
    ["attract screen with a facility: none", "screensaver", facility, false, { logo }, { kind: "none" }],
    ["attract screen without a facility: the customer's", "screensaver", undefined, false, { logo },
      { kind: "customer", text: "Harbor", image: "file:///logo.png", badge: true }],
    ["question screen with a facility: the customer's", "active", facility, false, { logo },
      { kind: "customer", text: "Harbor", image: "file:///logo.png", badge: true }],
    ["settings screen: the customer's", "init", facility, false, { logo },
      { kind: "customer", text: "Harbor", image: "file:///logo.png", badge: true }],
    ["branding hidden: no badge", "active", facility, true, { logo },
      { kind: "customer", text: "Harbor", image: "file:///logo.png", badge: false }],
    ["no logo: none", "active", facility, false, {}, { kind: "none" }],
    ["picture not among the media: the product logo", "active", facility, false, { logo: { media: "gone", text: { en: "Harbor" } } },
      { kind: "product", text: "Harbor" }],
    ["no picture and no text: the product logo alone", "active", undefined, false, { logo: {} }, { kind: "product", text: undefined }],
    ["a caption that is no text: left out", "active", undefined, false, { logo: { media: "logo", text: { en: { a: 1 } } as never } },
      { kind: "customer", text: undefined, image: "file:///logo.png", badge: true }],
  ])("%s", (_case, status, where, hideBranding, template, expected) => {
    const workspace = { branding: { hideBranding } };
    expect(getLogoPlan(status, where, workspace, makeDocs(template), getLanguageValue)).toEqual(expected);
  });
});

describe("footer buttons", () => {
  const all: FooterInputs = { status: "active", preview: false, hasFeedback: true, hasEvent: false, hasShortcut: true };
  it.each<[string, Partial<FooterInputs>, string[]]>([
    ["settings screen: no footer", { status: "init" }, []],
    ["attract screen: no footer", { status: "screensaver" }, []],
    ["a session: every button", {}, ["settings", "feedback", "shortcut", "end-session"]],
    ["preview: no settings button", { preview: true }, ["feedback", "shortcut", "end-session"]],
    ["no feedback code", { hasFeedback: false }, ["settings", "shortcut", "end-session"]],
    ["an event leaves feedback out", { hasEvent: true }, ["settings", "shortcut", "end-session"]],
    ["no shortcut", { hasShortcut: false }, ["settings", "feedback", "end-session"]],
    ["bare: settings and end session", { hasFeedback: false, hasShortcut: false }, ["settings", "end-session"]],
    ["preview and bare: end session alone", { preview: true, hasFeedback: false, hasShortcut: false }, ["end-session"]],
  ])("%s", (_case, inputs, expected) => {
    expect(getFooterButtons({ ...all, ...inputs })).toEqual(expected);
  });
});

describe("End Session highlight", () => {
  const step = (key: number): TemplateRoute => ({ key, type: "trait" });
  it.each<[string, boolean, TemplateRoute[], boolean]>([
    ["first question, idle: normal", true, [step(1)], false],
    ["second question, idle: primary", true, [step(1), step(2)], true],
    ["a result, idle: primary", true, [step(1), { key: 3, type: "layout" }], true],
    ["no step left (back from a root layout), idle: primary", true, [], true],
    ["second question, busy: normal", false, [step(1), step(2)], false],
  ])("%s", (_case, idle, steps, expected) => {
    expect(isEndSessionHighlighted(idle, steps)).toBe(expected);
  });
});

describe("feedback code and shortcut", () => {
  it.each([
    ["found", { feedback: { qrCodeMedia: "qr" } }, "qr"],
    ["not among the media", { feedback: { qrCodeMedia: "gone" } }, undefined],
    ["no id", { feedback: {} }, undefined],
    ["no feedback", {}, undefined],
  ])("feedback code: %s", (_case, template, expected) => {
    expect(getFeedbackQRCode(makeDocs(template))?.id).toBe(expected);
  });

  it.each([
    ["a key", { layoutShortcut: { key: 12 } }, "12"],
    ["key 0 is still the template's choice", { layoutShortcut: { key: 0 } }, "0"],
    ["no shortcut", {}, undefined],
    ["a shortcut without key", { layoutShortcut: {} as never }, undefined],
  ])("shortcut key path: %s", (_case, template, expected) => {
    expect(getShortcutKeyPath(makeDocs(template))).toBe(expected);
  });
});
