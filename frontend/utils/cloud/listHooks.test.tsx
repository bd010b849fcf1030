import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { renderHook, waitFor } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import type { ReactNode } from "react";
import { AuthContext } from "@/utils/auth/context";
import type { CurrentUser } from "@/utils/auth/currentUser";
import { setCloudBinding } from "./binding";
import { createFakeCloud, type FakeCloud } from "./fake";
import { useFacilities, useTemplates, useWorkspaces } from "./listHooks";
import { defaultTileUrl } from "./defaultTile";

let fake: FakeCloud;
let client: QueryClient;
beforeEach(() => {
  fake = createFakeCloud();
  setCloudBinding(fake.binding);
  client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
});
afterEach(() => {
  setCloudBinding(undefined);
  client.clear();
});

const stamps = (id: string) => ({ id, created: 1, createdBy: "c", updated: 2, updatedBy: "c" });
const operator: CurrentUser = { id: "u1", email: "op@x.test", isAdmin: false };
const admin: CurrentUser = { id: "a1", email: "ad@x.test", isAdmin: true };

function wrap(user: CurrentUser | null | undefined) {
  return ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={client}>
      <AuthContext.Provider value={{ user, updateUser: async () => undefined }}>{children}</AuthContext.Provider>
    </QueryClientProvider>
  );
}

describe("useWorkspaces", () => {
  it.each([
    [
      "a non-administrator filters by membership",
      operator,
      [
        { field: "scope", op: "==", value: "qyx" },
        { field: "isArchived", op: "==", value: false },
        { field: "userIds", op: "array-contains", value: "u1" },
      ],
    ],
    [
      "an administrator lists every workspace of the scope",
      admin,
      [
        { field: "scope", op: "==", value: "qyx" },
        { field: "isArchived", op: "==", value: false },
      ],
    ],
  ])("%s", async (_name, user, constraints) => {
    fake.onCall = () => [{ ...stamps("w1"), title: "Main", scope: "qyx", isArchived: false, userIds: ["u1"], branding: {} }];
    const { result } = renderHook(() => useWorkspaces("qyx"), { wrapper: wrap(user) });
    await waitFor(() => expect(result.current.workspaces).toBeDefined());
    expect(fake.calls).toEqual([
      {
        name: "getDocs",
        request: {
          collection: "Workspace",
          constraints,
          sort: { by: "title", order: "ASC" },
          fields: ["isArchived", "scope", "title"],
        },
      },
    ]);
    // Records hold the stamps and the picked fields only.
    expect(result.current.workspaces).toEqual([{ ...stamps("w1"), title: "Main", scope: "qyx", isArchived: false }]);
  });

  it("asks nothing until the current user is known", async () => {
    const { result } = renderHook(() => useWorkspaces("qyx"), { wrapper: wrap(undefined) });
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(fake.calls).toEqual([]);
    expect(result.current.workspaces).toBeUndefined();
  });

  it("reports a failed fetch in error and keeps the list undefined", async () => {
    fake.onCall = () => {
      throw Object.assign(new Error("denied"), { code: "functions/permission-denied" });
    };
    const { result } = renderHook(() => useWorkspaces("qyx"), { wrapper: wrap(operator) });
    await waitFor(() => expect(result.current.error).toBeTruthy());
    expect(result.current.workspaces).toBeUndefined();
  });
});

describe("useFacilities", () => {
  it("makes no request without a workspace id", async () => {
    const { result } = renderHook(() => useFacilities(undefined), { wrapper: wrap(operator) });
    await waitFor(() => expect(result.current.isFetching).toBe(false));
    expect(fake.calls.filter((call) => (call.request as { collection: string }).collection === "facilities")).toEqual([]);
    expect(result.current.facilities).toBeUndefined();
  });

  it("asks for the named fields of one workspace and sets each tile address", async () => {
    fake.files.set("Workspaces/w1/facilities/f1/image", { fullPath: "x", size: 1, url: "http://files/f1" });
    fake.onCall = (_name, request) =>
      (request as { collection: string }).collection === "facilities"
        ? [
            { ...stamps("f1"), title: "A", workspaceId: "w1", hasImage: true, companyName: "not asked" },
            { ...stamps("f2"), title: "B", workspaceId: "w1", hasImage: true },
            { ...stamps("f3"), title: "C", workspaceId: "w1" },
          ]
        : [];
    const { result } = renderHook(() => useFacilities("w1"), { wrapper: wrap(operator) });
    await waitFor(() => expect(result.current.facilities).toBeDefined());
    expect(fake.calls.find((call) => (call.request as { collection: string }).collection === "facilities")?.request).toEqual({
      collection: "facilities",
      fields: ["hasImage", "location", "managerId", "title", "workspaceId"],
      constraints: [{ field: "workspaceId", op: "in", value: ["w1"] }],
      sort: { by: "title", order: "ASC" },
    });
    // f2's image is missing: that record alone falls back to the default tile.
    expect(result.current.facilities?.map(({ id, imageUrl }) => [id, imageUrl])).toEqual([
      ["f1", "http://files/f1"],
      ["f2", defaultTileUrl],
      ["f3", defaultTileUrl],
    ]);
    expect(result.current.facilities?.[0]).not.toHaveProperty("companyName");
  });

  it("returns an empty list for a workspace without facilities", async () => {
    const { result } = renderHook(() => useFacilities("w1"), { wrapper: wrap(operator) });
    await waitFor(() => expect(result.current.facilities).toEqual([]));
  });
});

describe("useTemplates", () => {
  it("asks without a sort and orders titles locale-aware, a missing title first", async () => {
    fake.onCall = (_name, request) =>
      (request as { collection: string }).collection === "templates"
        ? [
            { ...stamps("t1"), title: "B", workspaceId: "w1" },
            { ...stamps("t2"), title: "a", workspaceId: "w1" },
            { ...stamps("t3"), workspaceId: "w1" },
          ]
        : [];
    const { result } = renderHook(() => useTemplates("w1"), { wrapper: wrap(admin) });
    await waitFor(() => expect(result.current.templates).toBeDefined());
    expect(fake.calls.find((call) => (call.request as { collection: string }).collection === "templates")?.request).toEqual({
      collection: "templates",
      fields: ["description", "title", "workspaceId"],
      constraints: [{ field: "workspaceId", op: "in", value: ["w1"] }],
    });
    expect(result.current.templates?.map((t) => t.id)).toEqual(["t3", "t2", "t1"]);
  });

  it("lists every workspace of the scope for the id \"all\"", async () => {
    fake.onCall = (_name, request) =>
      (request as { collection: string }).collection === "Workspace"
        ? [{ ...stamps("w1"), title: "One" }, { ...stamps("w2"), title: "Two" }]
        : [];
    const { result } = renderHook(() => useTemplates("all"), { wrapper: wrap(admin) });
    await waitFor(() => expect(result.current.templates).toBeDefined());
    const request = fake.calls.find((call) => (call.request as { collection: string }).collection === "templates")?.request;
    expect(request).toMatchObject({ constraints: [{ field: "workspaceId", op: "in", value: ["w1", "w2"] }] });
  });
});
