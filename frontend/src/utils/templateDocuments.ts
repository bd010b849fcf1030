// Gathering every document a template refers to into one bundle. The reads are passed in, so
// this module has no cloud or React dependency and tests drive it with a fake.
import type {
  IContent, ILayout, IMedia, IRegistrationConsent, ITemplate, ITool, ITrait, LayoutStyle, TraitWrapper,
} from "@/types/common";
import type { MediaWithUrl, TemplateDocs } from "@/src/types";
import { getCoverStorePath, getMediaStorePath } from "./storagePaths";
import { getContentIds } from "./templatePlaceholders";
import { getLayouts } from "./layoutNode";

export type DocumentReads = {
  /** One document by id, or undefined when it does not exist. */
  getDocById<T>(collection: string, id: string): Promise<T | undefined>;
  /** The file store's download URL of a path. */
  getFileUrl(path: string): Promise<string>;
};

const distinct = (ids: (string | undefined | null)[]) => [...new Set(ids.filter((id): id is string => !!id))];

const byNumericKey = <T>(map: Record<string, T> | undefined): T[] =>
  Object.entries(map ?? {})
    .sort(([a], [b]) => Number(a) - Number(b))
    .map(([, value]) => value);

const layoutsOf = (template: ITemplate): ILayout[] => getLayouts(template.layoutMap);

/** The background images a layout names: its own, the one its action gives the opened layout, its items'. */
const backgroundIdsOf = (layout: ILayout): (string | undefined)[] => {
  const items = "layouts" in layout && Array.isArray(layout.layouts) ? layout.layouts : [];
  const styles: (LayoutStyle | undefined)[] = [layout.style, layout.action?.layoutStyle, ...items.map((item) => item?.style)];
  return styles.map((style) => style?.background?.mediaId);
};

async function readAll<T>(reads: DocumentReads, collection: string, ids: string[]): Promise<T[]> {
  const found = await Promise.all(ids.map((id) => reads.getDocById<T>(collection, id)));
  return found.filter((doc): doc is Awaited<T> => doc !== undefined && doc !== null) as T[];
}

/** Media ids in the order the kiosk needs them, each at its first place only. */
export function getMediaIds(template: ITemplate, traits: (Partial<ITrait> | TraitWrapper)[]): string[] {
  return distinct([
    template.backgroundMedia,
    template.feedback?.qrCodeMedia,
    template.logo?.media,
    template.screensaverMedia?.initialImage,
    ...(template.screensaverMedia?.items ?? []).map((item) => item?.id),
    ...traits.flatMap((group) => [group.media, ...(group.values ?? []).map((value) => value?.media)]),
    ...layoutsOf(template).flatMap((layout) => (layout.type === "media" ? [layout.mediaId] : [])),
    ...layoutsOf(template).flatMap(backgroundIdsOf),
  ]);
}

/** Snippet ids named by the template's layouts: action titles, titles, and the text of text layouts. */
export function getTemplateContentIds(template: ITemplate): string[] {
  return distinct(
    layoutsOf(template).flatMap((layout) => [
      ...getContentIds(layout.action?.title),
      ...getContentIds(layout.title?.text),
      ...(layout.type === "text" ? getContentIds(layout.text) : []),
    ]),
  );
}

async function withUrls(reads: DocumentReads, media: IMedia): Promise<MediaWithUrl> {
  const path = getMediaStorePath(media);
  const [downloadUrl, coverDownloadUrl] = await Promise.all([
    path ? reads.getFileUrl(path) : Promise.resolve(""),
    media.type === "video" ? reads.getFileUrl(getCoverStorePath(media)) : Promise.resolve(undefined),
  ]);
  const entry: MediaWithUrl = { ...media, downloadUrl, url: downloadUrl };
  if (coverDownloadUrl !== undefined) Object.assign(entry, { coverDownloadUrl, coverUrl: coverDownloadUrl });
  return entry;
}

/** Reads, group after group, everything the effective template refers to. */
export async function getDocuments(template: ITemplate, reads: DocumentReads): Promise<TemplateDocs> {
  const consents = await readAll<IRegistrationConsent>(
    reads, "registrationConsents", distinct((template.registration?.consents ?? []).map((c) => c?.consentId)),
  );

  const wrappers = byNumericKey(template.traitMap);
  const traitDocs = new Map(
    (await readAll<ITrait>(reads, "traits2", distinct(wrappers.map((w) => w?.id)))).map((doc) => [doc.id, doc]),
  );
  // The map entry's own fields win over the stored group.
  const filled = wrappers.map((wrapper) => ({ ...(wrapper.id ? traitDocs.get(wrapper.id) : undefined), ...wrapper }));

  const mediaDocs = await readAll<IMedia>(reads, "Media", getMediaIds(template, filled));
  const media = await Promise.all(mediaDocs.map((doc) => withUrls(reads, doc)));

  const content = await readAll<IContent>(reads, "content", getTemplateContentIds(template));
  const toolIds = distinct(layoutsOf(template).map((layout) => (layout.type === "tool" ? layout.toolId : undefined)));
  const tools = await readAll<ITool>(reads, "tools", toolIds);

  return {
    template,
    consents,
    traits: filled.filter((group) => !!group.id) as ITrait[],
    media,
    content,
    tools,
  };
}
