import { describe, expect, it } from "vitest";
import type { IFacility, ITemplate, IWorkspace } from "@/types/common";
import type { TemplateDocs } from "@/src/types";
import { deriveBaseTemplate, followTemplateId, initialSelection, reconcile, type LiveTemplate } from "./configuration";

const stamps = { created: 0, createdBy: "u", updated: 0, updatedBy: "u" };
const workspace = { id: "w1", title: "W", ...stamps } as IWorkspace;
const template = { id: "t1", title: "T", workspaceId: "w1", ...stamps } as ITemplate;
const facility = { id: "f1", title: "F", workspaceId: "w1", template: { id: "t1" }, ...stamps } as IFacility;
const docs = (t: ITemplate = template): TemplateDocs => ({ template: t, traits: [], media: [], content: [], tools: [], consents: [] });

describe("reconcile", () => {
  it.each([
    ["workspace without template asks for the facility's template", { workspace, facility }, undefined,
      { kind: "set-template-id", id: "t1" }],
    ["workspace without template or facility falls back to the cached bundle's template",
      { workspace, templateDocs: docs({ ...template, id: "t9" }) }, undefined, { kind: "set-template-id", id: "t9" }],
    ["nothing to ask for", { workspace }, undefined, { kind: "none" }],
    ["template without workspace asks for the template's workspace", { baseTemplate: template }, undefined,
      { kind: "set-workspace-id", id: "w1" }],
    ["nothing loaded", {}, undefined, { kind: "none" }],
  ] as const)("%s", (_, inputs, stored, step) => {
    expect(reconcile(inputs, stored)).toEqual(step);
  });

  it("stores the cache when it differs and leaves it alone when it is deep-equal", () => {
    const inputs = { workspace, facility, baseTemplate: template, templateDocs: docs() };
    const step = reconcile(inputs, undefined);
    expect(step).toEqual({ kind: "store-cache", cache: { facility, templateDocs: docs(), workspace } });
    expect(reconcile(inputs, structuredClone({ facility, templateDocs: docs(), workspace }))).toEqual({ kind: "none" });
  });

  it.each<[string, Partial<IWorkspace> & Record<string, unknown>]>([
    ["a date", { updated: new Date(Date.UTC(2026, 0, 1)) as unknown as number }],
    ["a nested undefined", { branding: { color: { primary: "#123" }, logo: undefined } as IWorkspace["branding"] }],
    ["a value with its own JSON form", { stamp: { seconds: 1, toJSON: () => 1000 } }],
  ])("leaves the stored copy alone when only JSON tells them apart: %s", (_name, fields) => {
    const live = { ...workspace, ...fields } as IWorkspace;
    const inputs = { workspace: live, facility, baseTemplate: template, templateDocs: docs() };
    const step = reconcile(inputs, undefined);
    expect(step.kind).toBe("store-cache");
    // What local storage gives back of what was stored.
    const stored = JSON.parse(JSON.stringify((step as { cache: unknown }).cache));
    expect(reconcile(inputs, stored)).toEqual({ kind: "none" });
  });

  it("never caches another workspace's template with this workspace", () => {
    const other = docs({ ...template, workspaceId: "w2" });
    expect(reconcile({ workspace, facility, baseTemplate: template, templateDocs: other }, undefined)).toEqual({ kind: "none" });
  });

  it("keeps the last matching pair while the new template's run is under way", () => {
    const onT2 = { ...facility, template: { id: "t2" } } as IFacility;
    const next = { ...template, id: "t2" } as ITemplate;
    expect(reconcile({ workspace, facility: onT2, baseTemplate: next, templateDocs: docs() }, undefined)).toEqual({ kind: "none" });
    expect(reconcile({ workspace, facility: onT2, baseTemplate: next, templateDocs: docs(next) }, undefined)).toMatchObject({ kind: "store-cache" });
  });
});

describe("initialSelection", () => {
  it("starts from the cached ids and documents, never from a template id", () => {
    expect(initialSelection({ workspace, facility, templateDocs: docs() })).toEqual({
      workspaceId: "w1", facilityId: "f1", templateId: "", templateDocs: docs(),
    });
    expect(initialSelection(undefined)).toEqual({ workspaceId: "", facilityId: "", templateId: "", templateDocs: undefined });
  });
});

describe("the template to follow and the base template", () => {
  const other = { ...template, id: "t2" } as ITemplate;
  const onT2 = { ...facility, template: { id: "t2" } } as IFacility;
  it.each<[string, LiveTemplate, ITemplate | null | undefined]>([
    ["nothing chosen", { templateId: "", live: template, status: "success" }, undefined],
    ["the chosen template has arrived", { templateId: "t1", live: template, status: "success", facility }, template],
    ["it does not exist", { templateId: "t1", live: null, status: "error", facility }, null],
    ["still on its way, the previous one stays meanwhile", { templateId: "t2", live: template, status: "loading" }, undefined],
    ["still on its way, nothing before it", { templateId: "t1", live: undefined, status: "loading" }, undefined],
    ["a later version of the same one on its way", { templateId: "t1", live: template, status: "loading", facility }, template],
    ["the facility names another one: a switch under way", { templateId: "t1", live: template, status: "success", facility: onT2 }, undefined],
    ["the facility names none", { templateId: "t2", live: other, status: "success", facility: { ...facility, template: undefined } }, other],
  ])("%s", (_name, input, expected) => {
    expect(deriveBaseTemplate(input)).toBe(expected);
  });

  it.each([
    ["t1", facility, "t1"],
    ["t1", onT2, "t2"],
    ["t1", { ...facility, template: undefined }, "t1"],
    ["", null, ""],
  ] as const)("chosen %s with the facility's template %o follows %s", (chosen, fac, expected) => {
    expect(followTemplateId(chosen, fac as IFacility | null)).toBe(expected);
  });
});
