import { describe, expect, it } from "vitest";
import type { ITemplate } from "@/types/common";
import { getDocuments, getMediaIds, getTemplateContentIds, type DocumentReads } from "./templateDocuments";
import { getContentIds } from "./templatePlaceholders";
import { getCoverStorePath, getMediaStorePath, getStoragePath } from "./storagePaths";

const makeTemplate = (fields: Partial<ITemplate> = {}): ITemplate =>
  ({ id: "t1", title: "T", workspaceId: "w1", created: 0, createdBy: "u", updated: 0, updatedBy: "u", ...fields }) as ITemplate;

/** A fake store: documents by collection and id; every read is logged in order. */
function fakeReads(docs: Record<string, Record<string, object>>, fail?: { collection: string; code: string }) {
  const log: string[] = [];
  const reads: DocumentReads = {
    async getDocById<T>(collection: string, id: string) {
      log.push(`${collection}/${id}`);
      if (fail?.collection === collection) throw Object.assign(new Error("denied"), { code: fail.code });
      const doc = docs[collection]?.[id];
      return (doc ? { ...doc, id } : undefined) as T | undefined;
    },
    async getFileUrl(path: string) {
      log.push(`url:${path}`);
      return `http://store/${path}`;
    },
  };
  return { reads, log };
}

describe("getContentIds", () => {
  it.each([
    ["plain text", { en: "Hello" }, []],
    ["one snippet", { en: "A {{content|c1}} B" }, ["c1"]],
    ["each id once, across languages", { en: "{{content|c1}}{{content|c2}}", es: "{{content|c1}}" }, ["c1", "c2"]],
    ["other kinds ignored", { en: "{{media|m1}} {{content|c3}}" }, ["c3"]],
    ["shortest runs", { en: "{{content|a}} x }} {{content|b}}" }, ["a", "b"]],
    ["empty braces ignored", { en: "{{}} {{content|}}" }, []],
  ])("%s", (_, text, ids) => {
    expect(getContentIds(text)).toEqual(ids);
  });
});

describe("getMediaIds", () => {
  it("lists media in the fixed order, each at its first place, empty ones left out", () => {
    const template = makeTemplate({
      backgroundMedia: "bg",
      feedback: { qrCodeMedia: "qr" },
      logo: { media: "logo" },
      screensaverMedia: { initialImage: "first", items: [{ id: "v1" }, { id: "bg" }, { id: "" }] },
      layoutMap: { "2": { type: "media", mediaId: "m2" }, "1": { type: "media", mediaId: "m1" }, "3": { type: "text" } },
    });
    const traits = [{ media: "g1", values: [{ media: "val1" }, {}, { media: "logo" }] }, { media: "g2" }];
    expect(getMediaIds(template, traits)).toEqual(["bg", "qr", "logo", "first", "v1", "g1", "val1", "g2", "m1", "m2"]);
  });

  it("gathers the images behind layouts: their own, those their actions give, those of their items", () => {
    const template = makeTemplate({
      backgroundMedia: "bg",
      layoutMap: {
        "1": { type: "media", mediaId: "m1", style: { background: { mediaId: "own" } } },
        "2": { type: "text", action: { layoutKey: 1, layoutStyle: { background: { mediaId: "opened" } } } },
        "3": { type: "flex", layouts: [{ key: 1, style: { background: { mediaId: "item" } } }, { key: 2 }, null as never] },
        "4": { type: "text", style: { background: { color: "panel", mediaId: "bg" } } },
      },
    });
    expect(getMediaIds(template, [])).toEqual(["bg", "m1", "own", "opened", "item"]);
  });
});

describe("storage paths", () => {
  it.each([
    ["image", "media/images/a"],
    ["video", "media/videos/a"],
    ["pdf", "media/pdfs/a"],
    ["audio", ""],
  ])("%s lies under %s", (type, path) => {
    expect(getStoragePath({ id: "a", type } as never)).toBe(path);
  });

  it("puts store paths under the workspace; a cover is the image of the video's id", () => {
    expect(getMediaStorePath({ id: "v", type: "video", workspaceId: "w" })).toBe("Workspaces/w/media/videos/v");
    expect(getCoverStorePath({ id: "v", workspaceId: "w" })).toBe("Workspaces/w/media/images/v");
  });
});

describe("getDocuments", () => {
  const template = makeTemplate({
    registration: { consents: [{ consentId: "k1" }, { consentId: "k1" }, { consentId: "gone" }] },
    traitMap: {
      "10": { id: "tr2", title: { en: "Overridden" } },
      "2": { id: "tr1" },
      "3": { title: { en: "No id" }, values: [] },
      "4": { id: "deleted", title: { en: "Kept from the map" } },
    },
    layoutMap: {
      "1": { type: "text", text: { en: "{{content|s1}}" }, title: { text: { en: "{{content|s2}}" } } },
      "2": { type: "tool", toolId: "tool1" },
      "3": { type: "tool", toolId: "missing-tool" },
      "4": { type: "media", mediaId: "vid" },
    },
  });
  const docs = {
    registrationConsents: { k1: { text: "c" } },
    traits2: { tr1: { title: { en: "One" }, values: [{ id: "a", media: "img" }] }, tr2: { title: { en: "Two" }, values: [] } },
    Media: {
      img: { type: "image", workspaceId: "w1" },
      vid: { type: "video", workspaceId: "w1" },
    },
    content: { s1: { value: { en: "S1" } } },
    tools: { tool1: { url: "http://127.0.0.1/tool" } },
  };

  it("reads the five groups in order and drops what does not exist", async () => {
    const { reads, log } = fakeReads(docs);
    const bundle = await getDocuments(template, reads);
    const firstOf = (prefix: string) => log.findIndex((l) => l.startsWith(prefix));
    expect(firstOf("registrationConsents")).toBeLessThan(firstOf("traits2"));
    expect(firstOf("traits2")).toBeLessThan(firstOf("Media"));
    expect(firstOf("Media")).toBeLessThan(firstOf("content"));
    expect(firstOf("content")).toBeLessThan(firstOf("tools"));

    expect(bundle.consents.map((c) => c.id)).toEqual(["k1"]);
    expect(bundle.traits.map((t) => [t.id, t.title.en])).toEqual([
      ["tr1", "One"], ["deleted", "Kept from the map"], ["tr2", "Overridden"],
    ]);
    expect(bundle.media.map((m) => m.id)).toEqual(["img", "vid"]);
    expect(bundle.content.map((c) => c.id)).toEqual(["s1"]);
    expect(bundle.tools.map((t) => t.id)).toEqual(["tool1"]);
  });

  it("gives every medium its download URL and a video its cover", async () => {
    const { reads } = fakeReads(docs);
    const [img, vid] = (await getDocuments(template, reads)).media;
    expect(img).toMatchObject({ url: "http://store/Workspaces/w1/media/images/img", downloadUrl: "http://store/Workspaces/w1/media/images/img" });
    expect(img.coverUrl).toBeUndefined();
    expect(vid).toMatchObject({
      url: "http://store/Workspaces/w1/media/videos/vid",
      coverDownloadUrl: "http://store/Workspaces/w1/media/images/vid",
      coverUrl: "http://store/Workspaces/w1/media/images/vid",
    });
  });

  it("fails with the first failure and its code", async () => {
    const { reads } = fakeReads(docs, { collection: "traits2", code: "permission-denied" });
    await expect(getDocuments(template, reads)).rejects.toMatchObject({ code: "permission-denied" });
  });

  it("collects snippet ids from action titles, titles and text layouts only", () => {
    const t = makeTemplate({
      layoutMap: {
        "1": { type: "media", mediaId: "m", text: { en: "{{content|ignored}}" }, action: { layoutKey: 2, title: { en: "{{content|a}}" } } } as never,
        "2": { type: "text", text: { en: "{{content|b}} {{content|a}}" } },
      },
    });
    expect(getTemplateContentIds(t)).toEqual(["a", "b"]);
  });
});
