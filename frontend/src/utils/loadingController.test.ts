import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { IFacility, ITemplate } from "@/types/common";
import type { TemplateDocs } from "@/src/types";
import { CLOUD_WAIT_MS, createLoadingController, type LoadingInputs, type LoadingState } from "./loadingController";
import type { MediaSync, MediaSyncContext } from "./mediaCache";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

const template = (id: string, extra: Partial<ITemplate> = {}) => ({ id, title: id, workspaceId: "w1", ...extra }) as ITemplate;
const facility = (overrides: Record<string, unknown> = {}) => ({ id: "f1", template: { id: "t1", ...overrides } }) as unknown as IFacility;
const bundle = (t: ITemplate): TemplateDocs => ({ template: t, traits: [], media: [], content: [], tools: [], consents: [] });

/** A controller over fake documents and a fake media cache; `answer` releases pending document reads. */
function start({ desktop = false, filesPresent = true } = {}) {
  const seen: LoadingState[] = [];
  const pending: { template: ITemplate; resolve: (docs: TemplateDocs) => void }[] = [];
  const stored: TemplateDocs[] = [];
  const media = { runs: 0, checks: 0 };
  const controller = createLoadingController(
    {
      isDesktop: desktop,
      getDocuments: (t) => new Promise((resolve) => pending.push({ template: t, resolve })),
      createMediaSync: (ctx: MediaSyncContext) =>
        ({
          allMediaFilesExist: async () => (media.checks++, filesPresent),
          run: async () => {
            media.runs++;
            ctx.setStatus("done");
          },
          reset: () => {},
          cancel: () => {},
        }) as unknown as MediaSync,
      updateTemplateDocs: (update) => void stored.push(update(stored.at(-1))!),
    },
    (state) => seen.push(state),
  );
  const answer = async (index = 0) => {
    const read = pending.splice(index, 1)[0];
    read.resolve(bundle(read.template));
    await vi.advanceTimersByTimeAsync(0);
  };
  return { controller, seen, pending, stored, media, answer };
}

const online = (fields: Partial<LoadingInputs> = {}): LoadingInputs => ({ online: true, workspaceId: "w1", ...fields });

describe("loading controller", () => {
  it("reads the effective template's documents, hands them on and is done", async () => {
    const { controller, pending, stored, answer } = start();
    controller.update(online({ baseTemplate: template("t1", { backgroundMedia: "a" }), facility: facility({ backgroundMedia: "b" }) }));
    await vi.advanceTimersByTimeAsync(0);
    expect(controller.state.status).toBe("getting-documents");
    expect(pending.map((read) => read.template.backgroundMedia)).toEqual(["b"]);
    await answer();
    expect(stored.map((docs) => docs.template.id)).toEqual(["t1"]);
    expect(controller.state.status).toBe("done");
  });

  it("starts no run for a deep-equal template or a change elsewhere, and one for new overrides", async () => {
    const { controller, pending, answer } = start();
    const inputs = online({ baseTemplate: template("t1"), facility: facility() });
    controller.update(inputs);
    await answer();
    controller.update({ ...inputs, baseTemplate: template("t1"), facility: facility() });
    controller.update({ ...inputs, templateDocs: bundle(template("t1")) });
    await vi.advanceTimersByTimeAsync(0);
    expect(pending).toHaveLength(0);
    controller.update({ ...inputs, facility: facility({ backgroundMedia: "new" }) });
    await vi.advanceTimersByTimeAsync(0);
    expect(pending).toHaveLength(1);
  });

  it("the latest run wins: an older run's late answer changes nothing", async () => {
    const { controller, pending, stored, answer } = start();
    controller.update(online({ baseTemplate: template("t1") }));
    controller.update(online({ baseTemplate: template("t2") }));
    await vi.advanceTimersByTimeAsync(0);
    expect(pending.map((read) => read.template.id)).toEqual(["t1", "t2"]);
    await answer(1);
    await answer(0);
    expect(stored.map((docs) => docs.template.id)).toEqual(["t2"]);
  });

  it.each([
    ["another workspace starts over from initializing", { workspaceId: "w2" }, ["initializing", "getting-documents"]],
    ["another template keeps what shows until its run moves on", { baseTemplate: template("t9") }, ["getting-documents"]],
  ] as const)("%s", async (_name, change, statuses) => {
    const { controller, seen, answer } = start();
    const first = online({ baseTemplate: template("t1") });
    controller.update(first);
    await answer();
    const before = seen.length;
    controller.update({ ...first, ...change });
    await vi.advanceTimersByTimeAsync(0);
    expect(seen.slice(before).map((state) => state.status)).toEqual(statuses);
  });

  it("offline with a cache: done once every file is there; without one: connect to the internet", async () => {
    const cached = start();
    cached.controller.update({ online: false, workspaceId: "w1", templateDocs: bundle(template("t1")) });
    await vi.advanceTimersByTimeAsync(0);
    expect(cached.controller.state).toMatchObject({ status: "done", error: "" });
    const missing = start({ filesPresent: false });
    missing.controller.update({ online: false, workspaceId: "w1", templateDocs: bundle(template("t1")) });
    await vi.advanceTimersByTimeAsync(0);
    expect(missing.controller.state.error).toBe("Connect to the internet");
    const empty = start();
    empty.controller.update({ online: false });
    await vi.advanceTimersByTimeAsync(0);
    expect(empty.controller.state.error).toBe("Connect to the internet");
  });

  it("a silent cloud: after 10 s the kiosk runs from its cache, and an answer brings the online run back", async () => {
    const { controller, media, pending, answer } = start();
    const cachedStart = online({ templateDocs: bundle(template("t1")) });
    controller.update(cachedStart);
    await vi.advanceTimersByTimeAsync(CLOUD_WAIT_MS - 1);
    expect(controller.state).toMatchObject({ status: "initializing", cloudSilent: false });
    expect(media.checks).toBe(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(controller.state).toMatchObject({ status: "done", cloudSilent: true });
    expect(media.checks).toBe(1);

    controller.update({ ...cachedStart, baseTemplate: template("t1", { title: "edited" }) });
    await vi.advanceTimersByTimeAsync(0);
    expect(controller.state.cloudSilent).toBe(false);
    expect(pending).toHaveLength(1);
    await answer();
    expect(controller.state.status).toBe("done");
  });

  it("the cloud answering before 10 s stops the wait; dispose stops the run under way", async () => {
    const { controller, media, stored, pending } = start();
    controller.update(online({ templateDocs: bundle(template("t1")) }));
    await vi.advanceTimersByTimeAsync(5000);
    controller.update(online({ templateDocs: bundle(template("t1")), baseTemplate: template("t2") }));
    await vi.advanceTimersByTimeAsync(CLOUD_WAIT_MS);
    expect(controller.state.cloudSilent).toBe(false);
    expect(media.checks).toBe(0);
    controller.dispose();
    pending[0].resolve(bundle(template("t2")));
    await vi.advanceTimersByTimeAsync(0);
    expect(stored).toEqual([]);
  });

  it("with the shell, the media cache takes over after the documents", async () => {
    const { controller, media, answer } = start({ desktop: true });
    controller.update(online({ baseTemplate: template("t1") }));
    await answer();
    expect(media.runs).toBe(1);
    expect(controller.state.status).toBe("done");
  });
});
