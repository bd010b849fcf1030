import { describe, expect, it } from "vitest";
import type { IFacility, ITemplate, IWorkspace } from "@/types/common";
import type { TemplateDocs } from "@/src/types";
import { initialSelection, reconcile } from "./configuration";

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

  it("never caches another workspace's template with this workspace", () => {
    const other = docs({ ...template, workspaceId: "w2" });
    expect(reconcile({ workspace, facility, baseTemplate: template, templateDocs: other }, undefined)).toEqual({ kind: "none" });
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
