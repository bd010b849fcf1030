// The demo seed holds together: every reference resolves, and the content covers every kind the
// kiosk draws (so `make demo` shows each screen).
import { describe, expect, it } from "vitest";
import { readdirSync, readFileSync } from "node:fs";
import { join, resolve } from "node:path";

const seed = resolve(__dirname, "../../../demo/seed");
type Doc = Record<string, any>;
const docs: Record<string, Record<string, Doc>> = {};
for (const collection of readdirSync(join(seed, "documents"))) {
  docs[collection] = {};
  for (const file of readdirSync(join(seed, "documents", collection)))
    docs[collection][file.replace(/\.json$/, "")] = JSON.parse(readFileSync(join(seed, "documents", collection, file), "utf8"));
}
const files: { path: string; contentType: string }[] = JSON.parse(readFileSync(join(seed, "files.json"), "utf8"));
const users: { email: string; passwordEnv: string; admin?: boolean }[] = JSON.parse(readFileSync(join(seed, "users.json"), "utf8"));
const filePaths = new Set(files.map((f) => f.path));
const tpl = docs.templates["tpl-main"];

function routingNodes(node: Doc | undefined, out: Doc[] = []): Doc[] {
  if (!node) return out;
  out.push(node);
  routingNodes(node.default, out);
  for (const r of node.valueRoutes ?? []) routingNodes(r.to, out);
  return out;
}

function mediaIds(t: Doc): string[] {
  const ids = [t.backgroundMedia, t.feedback?.qrCodeMedia, t.logo?.media, t.screensaverMedia?.initialImage,
    ...(t.screensaverMedia?.items ?? []).map((i: Doc) => i.id)];
  for (const w of Object.values<Doc>(t.traitMap ?? {})) {
    const g = w.id ? { ...docs.traits2[w.id], ...w } : w;
    ids.push(g.media, ...(g.values ?? []).map((v: Doc) => v.media));
  }
  for (const l of Object.values<Doc>(t.layoutMap ?? {})) {
    if (l.type === "media") ids.push(l.mediaId);
    ids.push(l.style?.background?.mediaId, l.action?.layoutStyle?.background?.mediaId);
  }
  return [...new Set(ids.filter(Boolean))];
}

describe("demo content", () => {
  it.each(Object.entries(docs).flatMap(([c, byId]) => Object.keys(byId).map((id) => [`${c}/${id}`, byId[id]] as const)))(
    "%s carries the document stamps",
    (_name, doc) => {
      for (const f of ["created", "createdBy", "updated", "updatedBy"]) expect(doc).toHaveProperty(f);
      expect(doc).not.toHaveProperty("id");
    },
  );

  it.each(Object.keys(docs.templates))("template %s refers only to documents that exist", (id) => {
    const t = docs.templates[id];
    expect(docs.Workspace[t.workspaceId]).toBeDefined();
    for (const w of Object.values<Doc>(t.traitMap)) if (w.id) expect(docs.traits2[w.id], w.id).toBeDefined();
    for (const m of mediaIds(t)) {
      const media = docs.Media[m];
      expect(media, m).toBeDefined();
      const folder = { image: "images", video: "videos", pdf: "pdfs" }[media.type as string];
      expect(filePaths.has(`Workspaces/${media.workspaceId}/media/${folder}/${m}`), m).toBe(true);
      if (media.type === "video") expect(filePaths.has(`Workspaces/${media.workspaceId}/media/images/${m}`), `${m} cover`).toBe(true);
    }
    const layouts = Object.values<Doc>(t.layoutMap);
    for (const l of layouts) {
      for (const item of l.layouts ?? []) if ("key" in item) expect(t.layoutMap[String(item.key)], `item ${item.key}`).toBeDefined();
      if (l.action) expect(t.layoutMap[String(l.action.layoutKey)], `action ${l.action.layoutKey}`).toBeDefined();
      if (l.toolId) expect(docs.tools[l.toolId]).toBeDefined();
      const texts = [JSON.stringify(l.text ?? ""), JSON.stringify(l.title?.text ?? ""), JSON.stringify(l.action?.title ?? "")];
      for (const [, snippet] of texts.join(" ").matchAll(/\{\{content\|([^}]+)\}\}/g)) expect(docs.content[snippet], snippet).toBeDefined();
    }
    for (const c of t.registration?.consents ?? []) expect(docs.registrationConsents[c.consentId]).toBeDefined();
  });

  it("routes through every question and to exactly one missing layout", () => {
    const nodes = routingNodes(tpl.routing);
    const missing = nodes.filter((n) => n.type === "layout" && !tpl.layoutMap[String(n.key)]);
    expect(missing.map((n) => n.key)).toEqual([99]);
    for (const n of nodes.filter((n) => n.type === "trait")) expect(tpl.traitMap[String(n.key)]).toBeDefined();
    expect(nodes.some((n) => (n.valueRoutes ?? []).length > 0 && n.default)).toBe(true);
    expect(tpl.layoutMap[String(tpl.layoutShortcut.key)]).toBeDefined();
  });

  it("covers every layout kind and every kind of question", () => {
    const kinds = new Set(Object.values<Doc>(tpl.layoutMap).map((l) => l.type));
    expect([...kinds].sort()).toEqual(
      ["carousel", "flex", "greeting", "grid", "media", "selected-traits", "tabs", "text", "tool", "trait"].sort(),
    );
    const groups = Object.values<Doc>(tpl.traitMap).filter((w) => w.id).map((w) => docs.traits2[w.id]);
    const has = (p: (g: Doc) => boolean) => expect(groups.some(p)).toBe(true);
    has((g) => (g.displayType ?? "grid") === "grid" && !g.isMulti);
    has((g) => (g.displayType ?? "grid") === "grid" && g.isMulti);
    has((g) => g.displayType === "list" && g.alphaScroll && g.showFrequentSelections);
    has((g) => g.displayType === "select" && g.leadField === "followUp");
    has((g) => g.displayType === "select" && g.leadField && !["followUp", "optIn", "notes"].includes(g.leadField));
    has((g) => g.control === "background" && g.values.every((v: Doc) => v.media));
    const mediaTypes = new Set(Object.values<Doc>(docs.Media).map((m) => m.type));
    expect([...mediaTypes].sort()).toEqual(["image", "pdf", "video"]);
  });

  it("lets the operator read every document the kiosk reads (each names a workspace the operator is in)", () => {
    const operator = "demo-operator";
    for (const [collection, byId] of Object.entries(docs)) {
      if (["Workspace", "users", "globalConfiguration"].includes(collection)) continue;
      for (const [id, doc] of Object.entries(byId))
        expect(docs.Workspace[doc.workspaceId]?.userIds, `${collection}/${id}`).toContain(operator);
    }
    expect(docs.users[operator]).toBeDefined();
  });

  it("has the facilities, the desktop configuration and both accounts", () => {
    const lobby = docs.facilities["fac-lobby"];
    expect(lobby.companyName).toBeTruthy();
    expect(lobby.visitorNames.length).toBeGreaterThan(1);
    expect(Object.keys(lobby.template).length).toBeGreaterThan(1);
    expect(filePaths.has(`Workspaces/${lobby.workspaceId}/facilities/fac-lobby/image`)).toBe(lobby.hasImage);
    expect(Object.keys(docs.facilities["fac-annex"]).filter((k) => !k.match(/^(created|updated)/))).toEqual(
      ["title", "workspaceId", "template"],
    );
    for (const f of Object.values<Doc>(docs.facilities)) expect(docs.templates[f.template.id]).toBeDefined();
    expect(docs.globalConfiguration.desktop.minAppVersion).toMatch(/^\d+\.\d+\.\d+$/);
    expect(users.map((u) => Boolean(u.admin)).sort()).toEqual([false, true]);
    for (const u of users) expect(u.passwordEnv).toMatch(/^LOCALCLOUD_DEMO_[A-Z_]+_PASSWORD$/);
    expect(docs.tools["tool-quiz"].url).toMatch(/^http:\/\/127\.0\.0\.1:8787\/static\//);
  });
});
