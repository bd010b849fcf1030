// The attract screen's rules as plain functions: its texts, its pictures, how the text block is laid
// out with and without a facility, and how large the looping video is drawn. No React here.
import type { IFacility, IWorkspace, MultiLanguageString } from "@/types/common";
import type { MediaWithUrl, TemplateDocs } from "@/src/types";

/** Milliseconds on the attract screen before the video shows over the cover image. */
export const startVideoDelay = 5000;

/** Shown under the header on a kiosk without a facility when the template gives no help text. */
export const defaultHelpText = "Touch the screen to begin your journey.";

type Docs = TemplateDocs | null | undefined;
type LanguageValue = (value?: MultiLanguageString | null) => string | undefined;

/** A stored text as drawn: anything but a string (a malformed document) counts as absent. */
export const asText = (value: unknown): string | undefined => (typeof value === "string" ? value : undefined);

export interface ScreensaverTexts {
  title?: string;
  subtitle?: string;
  helpText: string;
}

/**
 * Title: the attract screen's own, else the registration's, else the workspace's. The help text
 * falls back to the default only when the template has none; an empty one stays empty.
 */
export function getScreensaverTexts(
  templateDocs: Docs, workspace: Pick<IWorkspace, "title"> | null | undefined, text: LanguageValue,
): ScreensaverTexts {
  const template = templateDocs?.template;
  const own = template?.screensaverMedia;
  return {
    title: asText(text(own?.title)) ?? asText(text(template?.registration?.title)) ?? asText(workspace?.title),
    subtitle: asText(text(own?.subtitle)),
    helpText: asText(text(own?.helpText)) ?? defaultHelpText,
  };
}

/** A media document of the template by id; none for no id or one the template lacks. */
export function findMedia(templateDocs: Docs, id: string | null | undefined): MediaWithUrl | undefined {
  if (!id) return undefined;
  return (templateDocs?.media ?? []).find((media) => media?.id === id);
}

export interface ScreensaverMedia {
  coverImage?: MediaWithUrl;
  /** One entry per item of the template, in order; an item the template's media lack is undefined. */
  mediaItems: (MediaWithUrl | undefined)[];
}

export function getScreensaverMedia(templateDocs: Docs): ScreensaverMedia {
  const own = templateDocs?.template?.screensaverMedia;
  const items = Array.isArray(own?.items) ? own.items : [];
  return {
    coverImage: findMedia(templateDocs, own?.initialImage),
    mediaItems: items.map((item) => findMedia(templateDocs, item?.id)),
  };
}

/** The text block's placement and sizes, in design units. */
export interface TextBlockLayout {
  bottom: number;
  gap: number;
  maxW: string;
  headerSize: number;
  /** The divider, the help line and the hand. */
  showHelp: boolean;
}

export function getTextBlockLayout(hasFacility: boolean): TextBlockLayout {
  return hasFacility
    ? { bottom: 80, gap: 20, maxW: "80%", headerSize: 50, showHelp: false }
    : { bottom: 300, gap: 80, maxW: "45%", headerSize: 70, showHelp: true };
}

/** The header: the facility's greeting when it has one (an empty one included), else the title. */
export function getScreensaverHeader(facility: Pick<IFacility, "companyName"> | null | undefined, title?: string): string {
  return asText(facility?.companyName) ?? title ?? "";
}

export type SecondLine = { kind: "visitors"; text: string } | { kind: "subtitle"; text: string } | { kind: "none" };

/** Under the header: the visitors' names, else the subtitle, else nothing. */
export function getSecondLine(facility: Pick<IFacility, "visitorNames"> | null | undefined, subtitle?: string): SecondLine {
  const names = Array.isArray(facility?.visitorNames) ? facility.visitorNames.filter((name) => typeof name === "string") : [];
  if (names.length) return { kind: "visitors", text: names.join(", ") };
  if (subtitle) return { kind: "subtitle", text: subtitle };
  return { kind: "none" };
}

export interface Size {
  width: number;
  height: number;
}

/** The width-to-height ratio of a media document, when it gives a usable one. */
export function getMediaRatio(dimensions: Partial<Size> | null | undefined): number | undefined {
  const width = Number(dimensions?.width);
  const height = Number(dimensions?.height);
  const ratio = width / height;
  return width > 0 && height > 0 && Number.isFinite(ratio) ? ratio : undefined;
}

/**
 * The video's size in a window: as high as the window when the window is wider than the video,
 * else as wide. A video without usable dimensions fills the window and is cropped to it (`cover`).
 */
export function getPlayerSize(window: Size, dimensions: Partial<Size> | null | undefined): Size & { cover: boolean } {
  const ratio = getMediaRatio(dimensions);
  const { width, height } = window;
  if (ratio === undefined || !(width > 0) || !(height > 0)) return { width, height, cover: true };
  if (width / height > ratio) return { width: height * ratio, height, cover: false };
  return { width, height: width / ratio, cover: false };
}
