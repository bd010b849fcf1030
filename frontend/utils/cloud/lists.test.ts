import { describe, expect, it } from "vitest";
import { listWorkspaceIds, sortByTitle, withoutInternal } from "./lists";
import { readCloudSettings, splitHost } from "./settings";

describe("listWorkspaceIds", () => {
  const workspaces = [{ id: "w1" }, { id: "w2" }];
  it.each([
    ["no id runs no query", undefined, []],
    ["an empty id runs no query", "", []],
    ["one real id", "w9", ["w9"]],
    ["\"all\" takes the listed workspaces", "all", ["w1", "w2"]],
  ])("%s", (_name, id, expected) => {
    expect(listWorkspaceIds(id, workspaces)).toEqual(expected);
  });
});

describe("record order and filtering", () => {
  it("orders by the locale, not by code point", () => {
    expect(sortByTitle([{ title: "B" }, { title: "a" }, { title: "ä" }]).map((r) => r.title)).toEqual(["a", "ä", "B"]);
  });

  it("leaves out internal workspaces by title only", () => {
    const records = [{ title: "Demo" }, { title: "Customer" }, { title: "Internal" }];
    expect(withoutInternal(records, ["Demo", "Internal"])).toEqual([{ title: "Customer" }]);
  });
});

describe("readCloudSettings", () => {
  it.each([
    ["hosted documents without an emulator", {}, "firestore", undefined],
    ["local documents with an emulator", { VITE_CLOUD_EMULATOR_HOST: "127.0.0.1:8787" }, "localcloud", "127.0.0.1:8787"],
    ["an explicit choice wins", { VITE_CLOUD_EMULATOR_HOST: "127.0.0.1:1", VITE_CLOUD_DOCUMENTS: "firestore" }, "firestore", "127.0.0.1:1"],
    ["an unknown choice takes the default", { VITE_CLOUD_DOCUMENTS: "other" }, "firestore", undefined],
  ])("%s", (_name, env, documents, emulatorHost) => {
    const settings = readCloudSettings(env);
    expect(settings.documents).toBe(documents);
    expect(settings.emulatorHost).toBe(emulatorHost);
  });

  it("splits the internal titles and trims them", () => {
    expect(readCloudSettings({ VITE_INTERNAL_WORKSPACE_TITLES: " Demo , Internal,," }).internalWorkspaceTitles).toEqual(["Demo", "Internal"]);
  });

  it.each([
    ["127.0.0.1:8787", { host: "127.0.0.1", port: 8787, origin: "http://127.0.0.1:8787" }],
    ["http://localhost:9000", { host: "localhost", port: 9000, origin: "http://localhost:9000" }],
  ])("splits %s", (text, expected) => {
    expect(splitHost(text)).toEqual(expected);
  });
});
