import { describe, expect, it, vi } from "vitest";
import type { IFacility, ITemplate } from "@/types/common";
import type { TemplateDocs } from "@/src/types";
import { getEffectiveTemplate, runLoading, type RunEffects, type RunInput } from "./loadingRun";

const stamps = { created: 0, createdBy: "u", updated: 0, updatedBy: "u" };
const makeTemplate = (fields: Partial<ITemplate> = {}) =>
  ({ id: "t1", title: "T", workspaceId: "w1", ...stamps, ...fields }) as ITemplate;
const makeDocs = (template: ITemplate): TemplateDocs => ({ template, traits: [], media: [], content: [], tools: [], consents: [] });

function effects(overrides: Partial<RunEffects> = {}) {
  const trace: string[] = [];
  const fx: RunEffects = {
    isDesktop: false,
    getDocuments: vi.fn(async (template: ITemplate) => makeDocs(template)),
    allMediaFilesExist: vi.fn(async () => true),
    syncMedia: vi.fn(async () => void trace.push("sync")),
    resetAssets: () => trace.push("reset"),
    setStatus: (s) => trace.push(`status:${s}`),
    setError: (e) => trace.push(`error:${e}`),
    setTemplateDocs: (d) => trace.push(`docs:${d.template.title}`),
    isCurrent: () => true,
    ...overrides,
  };
  return { fx, trace };
}

describe("runLoading", () => {
  const base = makeTemplate();

  it.each<[string, RunInput, Partial<RunEffects>, string[]]>([
    ["offline without documents", { online: false }, {}, ["reset", "error:", "error:Connect to the internet"]],
    ["offline with every media file present", { online: false, templateDocs: makeDocs(base) }, {},
      ["reset", "error:", "status:done"]],
    ["offline with a media file missing", { online: false, templateDocs: makeDocs(base) },
      { allMediaFilesExist: async () => false }, ["reset", "error:", "error:Connect to the internet"]],
    ["online without a base template", { online: true }, {}, ["reset", "error:"]],
    ["a new template in a browser", { online: true, baseTemplate: base }, {},
      ["reset", "error:", "status:getting-documents", "docs:T", "status:done"]],
    ["an unchanged template in a browser skips every read", { online: true, baseTemplate: base, templateDocs: makeDocs(base) }, {},
      ["reset", "error:", "status:done"]],
    ["an unchanged template in the shell goes to the media cache", { online: true, baseTemplate: base, templateDocs: makeDocs(base) },
      { isDesktop: true }, ["reset", "error:", "status:getting-asset-meta", "sync"]],
    ["a denied read", { online: true, baseTemplate: base },
      { getDocuments: async () => Promise.reject(Object.assign(new Error("x"), { code: "permission-denied" })) },
      ["reset", "error:", "status:getting-documents", "error:You do not have permission"]],
    ["any other failed read", { online: true, baseTemplate: base },
      { getDocuments: async () => Promise.reject(Object.assign(new Error("x"), { code: "not-found" })) },
      ["reset", "error:", "status:getting-documents", "error:Error downloading files"]],
    ["a media sync that rejects", { online: true, baseTemplate: base, templateDocs: makeDocs(base) },
      { isDesktop: true, syncMedia: async () => Promise.reject(new Error("listener gone")) },
      ["reset", "error:", "status:getting-asset-meta", "error:Error downloading files"]],
    ["an offline check that rejects", { online: false, templateDocs: makeDocs(base) },
      { allMediaFilesExist: async () => Promise.reject(new Error("no directory")) },
      ["reset", "error:", "error:Connect to the internet"]],
  ])("%s", async (_, input, overrides, expected) => {
    const { fx, trace } = effects({ log: () => undefined, ...overrides });
    await runLoading(input, fx);
    expect(trace).toEqual(expected);
  });

  it("reads nothing again when the cached template differs from the live one only in JSON form", async () => {
    const { fx } = effects();
    const live = makeTemplate({ updated: new Date(5) as unknown as number, logo: undefined });
    const cached = JSON.parse(JSON.stringify(makeDocs(live))) as TemplateDocs;
    await runLoading({ online: true, baseTemplate: live, templateDocs: cached }, fx);
    expect(fx.getDocuments).not.toHaveBeenCalled();
  });

  it("reads again when the facility's overrides change the effective template", async () => {
    const { fx } = effects();
    const facility = { id: "f", title: "F", workspaceId: "w1", template: { id: "t1", title: "Local" }, ...stamps } as IFacility;
    await runLoading({ online: true, baseTemplate: base, facility, templateDocs: makeDocs(base) }, fx);
    expect(fx.getDocuments).toHaveBeenCalledWith(expect.objectContaining({ title: "Local" }));
  });

  it("a run overtaken while it reads sets nothing", async () => {
    let current = true;
    const { fx, trace } = effects({
      isCurrent: () => current,
      getDocuments: async (t) => {
        current = false;
        return makeDocs(t);
      },
    });
    await runLoading({ online: true, baseTemplate: base }, fx);
    expect(trace).toEqual(["reset", "error:", "status:getting-documents"]);
  });
});

describe("getEffectiveTemplate", () => {
  it("merges objects member by member, replaces lists whole and keeps the template's own id", () => {
    const base = makeTemplate({
      screensaverMedia: { initialImage: "a", items: [{ id: "1" }, { id: "2" }], title: { en: "Hi" } },
    });
    const facility = {
      id: "f", title: "F", workspaceId: "w1", ...stamps,
      template: { id: "other", screensaverMedia: { items: [{ id: "9" }], title: { es: "Hola" } } },
    } as unknown as IFacility;
    const effective = getEffectiveTemplate(base, facility);
    expect(effective.id).toBe("t1");
    expect(effective.screensaverMedia).toEqual({ initialImage: "a", items: [{ id: "9" }], title: { en: "Hi", es: "Hola" } });
    expect(getEffectiveTemplate(base, null)).toBe(base);
  });
});
