import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { setCloudBinding } from "./binding";
import { createFakeCloud, type FakeCloud } from "./fake";
import { getFacilityImagePath, getFileMeta, getFileUrl, getRef } from "./storage";

let fake: FakeCloud;
beforeEach(() => {
  fake = createFakeCloud();
  setCloudBinding(fake.binding);
});
afterEach(() => setCloudBinding(undefined));

describe("file store paths", () => {
  it.each([
    ["under the workspace's folder", "media/images/m1", "ws1", "Workspaces/ws1/media/images/m1"],
    ["as given without a workspace", "media/images/m1", undefined, "media/images/m1"],
    ["a facility tile", getFacilityImagePath("f1"), "ws1", "Workspaces/ws1/facilities/f1/image"],
  ])("%s", (_name, filePath, workspaceId, fullPath) => {
    expect(getRef(filePath, workspaceId).fullPath).toBe(fullPath);
  });

  it("resolves the address and metadata of a stored object, and rejects a missing one with its code", async () => {
    fake.files.set("Workspaces/ws1/media/videos/v1", {
      fullPath: "Workspaces/ws1/media/videos/v1", size: 1234, contentType: "video/mp4", url: "http://files/v1",
    });
    expect(await getFileUrl("media/videos/v1", "ws1")).toBe("http://files/v1");
    expect(await getFileMeta("media/videos/v1", "ws1")).toMatchObject({ size: 1234, contentType: "video/mp4" });
    await expect(getFileUrl("media/videos/v2", "ws1")).rejects.toMatchObject({ code: "storage/object-not-found" });
  });
});
