import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, render } from "@testing-library/react";
import { useEffect, type ReactNode } from "react";
import { AuthContext } from "@/utils/auth/context";
import { setCloudBinding } from "@/utils/cloud";
import { createFakeCloud, type FakeCloud } from "@/utils/cloud/fake";
import { LoadingProvider, useLoading, type ILoadingContext } from "./LoadingProvider";
import { VeltranoConfigProvider, useVeltranoConfig, type IVeltranoConfig } from "./VeltranoConfigProvider";

const stamps = { created: 1, createdBy: "seed", updated: 1, updatedBy: "seed" };
let cloud: FakeCloud;

function seed() {
  cloud.setDoc("Workspace", "w1", { title: "W", scope: "qyx", userIds: ["u1"], branding: { color: { primary: "#123" } }, ...stamps });
  cloud.setDoc("facilities", "f1", { title: "F", workspaceId: "w1", template: { id: "t1" }, ...stamps });
  cloud.setDoc("templates", "t1", {
    title: "T", workspaceId: "w1", backgroundMedia: "m1",
    traitMap: { "1": { id: "g1" } }, layoutMap: { "1": { type: "tool", toolId: "tool1" } }, ...stamps,
  });
  cloud.setDoc("traits2", "g1", { title: { en: "Q" }, values: [{ id: "v1" }], ...stamps });
  cloud.setDoc("Media", "m1", { type: "image", workspaceId: "w1", dimensions: { width: 1, height: 1 }, ...stamps });
  cloud.setDoc("tools", "tool1", { url: "http://127.0.0.1:1/tool", ...stamps });
  cloud.files.set("Workspaces/w1/media/images/m1", { fullPath: "x", size: 3, contentType: "image/png", url: "http://store/m1" });
}

type Seen = { config: IVeltranoConfig; loading: ILoadingContext; statuses: string[] };
function Probe({ seen }: { seen: Seen }) {
  seen.config = useVeltranoConfig();
  seen.loading = useLoading();
  const status = seen.loading.status;
  useEffect(() => {
    if (seen.statuses.at(-1) !== status) seen.statuses.push(status);
  }, [status, seen]);
  return null;
}

function renderStack() {
  const seen = { statuses: [] } as unknown as Seen;
  const wrap = (children: ReactNode) => (
    <AuthContext.Provider value={{ user: { id: "u1", email: "op@x.test", isAdmin: false }, updateUser: async () => undefined }}>
      <VeltranoConfigProvider cache>
        <LoadingProvider>{children}</LoadingProvider>
      </VeltranoConfigProvider>
    </AuthContext.Provider>
  );
  render(wrap(<Probe seen={seen} />));
  return seen;
}
const settle = () => act(() => vi.advanceTimersByTimeAsync(50));

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
  cloud = createFakeCloud();
  setCloudBinding(cloud.binding);
  seed();
});
afterEach(() => {
  setCloudBinding(undefined);
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("configuration and loading", () => {
  it("loads the chosen facility's template with its documents, caches it and reaches done", async () => {
    const seen = renderStack();
    await act(async () => seen.config.updateWorkspace("w1"));
    await act(async () => seen.config.updateFacility("f1"));
    await settle();
    expect(seen.loading.status).toBe("done");
    expect(seen.statuses).toEqual(["initializing", "getting-documents", "done"]);
    const docs = seen.config.templateDocs!;
    expect(docs.traits.map((t) => t.id)).toEqual(["g1"]);
    expect(docs.media.map((m) => m.url)).toEqual(["http://store/m1"]);
    expect(docs.tools.map((t) => t.id)).toEqual(["tool1"]);
    expect(seen.config.theme.color.primary).toBe("#123");
    const cached = JSON.parse(localStorage.getItem("veltrano-cache")!);
    expect(cached).toMatchObject({ _version: 1, workspace: { id: "w1" }, facility: { id: "f1" }, templateDocs: { template: { id: "t1" } } });
  });

  it("a new version of the facility naming another template brings that template, and a run on it", async () => {
    cloud.setDoc("templates", "t2", { title: "T2", workspaceId: "w1", traitMap: {}, layoutMap: {}, ...stamps });
    const seen = renderStack();
    await act(async () => seen.config.updateWorkspace("w1"));
    await act(async () => seen.config.updateFacility("f1"));
    await settle();
    expect(seen.config.baseTemplate?.id).toBe("t1");
    await act(async () => cloud.setDoc("facilities", "f1", { title: "F", workspaceId: "w1", template: { id: "t2" }, ...stamps }));
    await settle();
    expect(seen.config.baseTemplate?.id).toBe("t2");
    expect(seen.config.templateDocs?.template.id).toBe("t2");
    expect(seen.loading.status).toBe("done");
  });

  it("a change of the facility's overrides starts a run; a branding edit does not stick the status", async () => {
    const seen = renderStack();
    await act(async () => seen.config.updateWorkspace("w1"));
    await act(async () => seen.config.updateFacility("f1"));
    await settle();
    await act(async () => cloud.setDoc("facilities", "f1", { title: "F", workspaceId: "w1", template: { id: "t1", backgroundMedia: "" }, ...stamps }));
    await settle();
    expect(seen.statuses.slice(-2)).toEqual(["getting-documents", "done"]);
    expect(seen.config.templateDocs!.template.backgroundMedia).toBe("");

    await act(async () => cloud.setDoc("Workspace", "w1", { title: "W", scope: "qyx", userIds: ["u1"], branding: { color: { primary: "#456" } }, ...stamps }));
    await settle();
    expect(seen.loading.status).toBe("done");
    expect(seen.config.theme.color.primary).toBe("#456");
  });

  it("documents with values JSON changes are cached once, and a new start reads nothing again", async () => {
    // As a binding that hands out the database's own values would: dates and nested undefined fields.
    const odd = { created: new Date(1000), createdBy: "seed", updated: new Date(2000), updatedBy: "seed" };
    cloud.setDoc("Workspace", "w1", { title: "W", scope: "qyx", userIds: ["u1"], branding: { color: { primary: "#123" }, logo: undefined }, ...odd });
    cloud.setDoc("templates", "t1", {
      title: "T", workspaceId: "w1", backgroundMedia: "m1", logo: undefined,
      traitMap: { "1": { id: "g1" } }, layoutMap: { "1": { type: "tool", toolId: "tool1", style: undefined } }, ...odd,
    });
    const setItem = vi.spyOn(Storage.prototype, "setItem");
    const cacheWrites = () => setItem.mock.calls.filter(([key]) => key === "veltrano-cache").length;
    const seen = renderStack();
    await act(async () => seen.config.updateWorkspace("w1"));
    await act(async () => seen.config.updateFacility("f1"));
    await settle();
    await settle();
    expect(seen.loading.status).toBe("done");
    const written = cacheWrites();
    expect(written).toBeLessThanOrEqual(4);
    await settle();
    expect(cacheWrites()).toBe(written);

    // The next start with the same cloud: the cached bundle is the template's, so no document is read.
    const reads = vi.spyOn(cloud.binding.documents, "get");
    const again = renderStack();
    await settle();
    await settle();
    expect(again.loading.status).toBe("done");
    expect(reads).not.toHaveBeenCalled();
    setItem.mockRestore();
  });

  it("an unchanged configuration's live copies keep the objects handed out; a change hands out the new one", async () => {
    const seen = renderStack();
    await act(async () => seen.config.updateWorkspace("w1"));
    await act(async () => seen.config.updateFacility("f1"));
    await settle();

    // The next start draws from the cache first; the live copies that come after change nothing.
    const again = renderStack();
    const first = { workspace: again.config.workspace, facility: again.config.facility };
    expect(first.workspace?.id).toBe("w1");
    await settle();
    expect(again.loading.status).toBe("done");
    const template = again.config.baseTemplate;
    expect(again.config.workspace).toBe(first.workspace);
    expect(again.config.facility).toBe(first.facility);

    // New snapshots with the same content, then with a change.
    await act(async () => cloud.setDoc("Workspace", "w1", { title: "W", scope: "qyx", userIds: ["u1"], branding: { color: { primary: "#123" } }, ...stamps }));
    await act(async () => cloud.setDoc("templates", "t1", {
      title: "T", workspaceId: "w1", backgroundMedia: "m1",
      traitMap: { "1": { id: "g1" } }, layoutMap: { "1": { type: "tool", toolId: "tool1" } }, ...stamps,
    }));
    await settle();
    expect(again.config.workspace).toBe(first.workspace);
    expect(again.config.baseTemplate).toBe(template);
    await act(async () => cloud.setDoc("facilities", "f1", { title: "F renamed", workspaceId: "w1", template: { id: "t1" }, ...stamps }));
    await settle();
    expect(again.config.facility?.title).toBe("F renamed");
  });

  it("another workspace clears the choice and the status waits at initializing", async () => {
    cloud.setDoc("Workspace", "w2", { title: "W2", scope: "qyx", userIds: ["u1"], ...stamps });
    const seen = renderStack();
    await act(async () => seen.config.updateWorkspace("w1"));
    await act(async () => seen.config.updateFacility("f1"));
    await settle();
    await act(async () => seen.config.updateWorkspace("w2"));
    await settle();
    expect(seen.loading.status).toBe("initializing");
    expect(seen.config.templateDocs).toBeUndefined();
    // The stored copy is emptied; nothing of the old workspace's template is kept with the new one.
    expect(JSON.parse(localStorage.getItem("veltrano-cache")!)).toEqual({ _version: 1 });
  });

  it("starts offline without a cache: connect to the internet, until the network returns", async () => {
    const online = vi.spyOn(navigator, "onLine", "get").mockReturnValue(false);
    const seen = renderStack();
    await settle();
    expect(seen.loading.error).toBe("Connect to the internet");
    expect(seen.loading.status).toBe("initializing");
    online.mockReturnValue(true);
    await act(async () => void window.dispatchEvent(new Event("online")));
    await settle();
    expect(seen.loading.error).toBe("");
  });

  it("runs from the cache when the cloud does not answer within 10 s although the system is online", async () => {
    const seen = renderStack();
    await act(async () => seen.config.updateWorkspace("w1"));
    await act(async () => seen.config.updateFacility("f1"));
    await settle();
    const cached = localStorage.getItem("veltrano-cache")!;

    // A new page start whose cloud never answers the template.
    cloud = createFakeCloud();
    setCloudBinding(cloud.binding);
    localStorage.setItem("veltrano-cache", cached);
    const again = renderStack();
    await settle();
    expect(again.loading.status).toBe("initializing");
    expect(again.loading.cloudSilent).toBe(false);
    await act(() => vi.advanceTimersByTimeAsync(10_000));
    // The screens learn that the cloud is silent, and show what they show offline.
    expect(again.loading.cloudSilent).toBe(true);
    // In a browser the offline check finds no local files behind the remote URLs.
    expect(again.loading.error).toBe("Connect to the internet");
  });

  it("a facility switch runs on the new facility's template only, never the old template with the new overrides", async () => {
    cloud.setDoc("facilities", "f2", { title: "F2", workspaceId: "w1", template: { id: "t2", backgroundMedia: "m2" }, ...stamps });
    cloud.setDoc("templates", "t2", { title: "T2", workspaceId: "w1", traitMap: { "1": { id: "g1" } }, layoutMap: {}, ...stamps });
    cloud.setDoc("Media", "m2", { type: "image", workspaceId: "w1", dimensions: { width: 1, height: 1 }, ...stamps });
    cloud.files.set("Workspaces/w1/media/images/m2", { fullPath: "y", size: 3, contentType: "image/png", url: "http://store/m2" });
    // The new template's first snapshot waits until the test lets it through.
    const listen = cloud.binding.documents.listen;
    let release: (() => void) | undefined;
    cloud.binding.documents.listen = (collection, id, onSnapshot, onError) => {
      if (collection !== "templates" || id !== "t2") return listen(collection, id, onSnapshot, onError);
      let open = true;
      release = () => open && listen(collection, id, onSnapshot, onError);
      return () => void (open = false);
    };
    const cachedTemplates: string[] = [];
    const setItem = Storage.prototype.setItem;
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(function (this: Storage, key: string, value: string) {
      if (key === "veltrano-cache") {
        const cached = JSON.parse(value);
        if (cached.facility) cachedTemplates.push(`${cached.facility.id}:${cached.templateDocs?.template?.id}:${cached.templateDocs?.template?.backgroundMedia}`);
      }
      return setItem.call(this, key, value);
    });

    const seen = renderStack();
    await act(async () => seen.config.updateWorkspace("w1"));
    await act(async () => seen.config.updateFacility("f1"));
    await settle();
    await act(async () => seen.config.updateFacility("f2"));
    await settle();
    expect(seen.config.facility?.id).toBe("f2");
    expect(seen.config.baseTemplate).toBeUndefined();
    expect(seen.config.templateDocs?.template.backgroundMedia).not.toBe("m2");

    await act(async () => release?.());
    await settle();
    expect(seen.loading.status).toBe("done");
    expect(seen.config.templateDocs!.template).toMatchObject({ id: "t2", backgroundMedia: "m2" });
    expect(cachedTemplates.filter((entry) => entry.startsWith("f2:"))).toEqual(["f2:t2:m2"]);
  });
});
