import { describe, expect, it } from "vitest";
import { matchesRoute } from "./routes";
import { getPermission } from "./workspace";

const workspace = { userById: { u1: { email: "a@x", permission: "editor" as const } } };
const all = (value: string) => ({ content: value, event: value, facility: value, workspace: value });

describe("getPermission", () => {
  it.each([
    ["no workspace", { id: "u1", isAdmin: false }, undefined, undefined, {}],
    ["no user", null, workspace, undefined, {}],
    ["a member", { id: "u1", isAdmin: false }, workspace, undefined, all("editor")],
    ["a stranger", { id: "u9", isAdmin: false }, workspace, undefined, {}],
    ["an administrator with the staff override", { id: "a", isAdmin: true }, workspace, "brindova", all("admin")],
    ["an administrator with a viewer override", { id: "a", isAdmin: true }, workspace, "viewer", all("viewer")],
  ] as const)("%s", (_name, user, ws, override, expected) => {
    expect(getPermission(user, ws, override)).toEqual(expected);
  });
});

describe("matchesRoute", () => {
  it.each([
    ["/form/:id", "/form/7", true],
    ["/form/:id", "/form", false],
    ["/form/:id", "/form/7/x", false],
    ["/public/*", "/public/a/b", true],
    ["/", "/", true],
    ["/a", "/b", false],
  ])("%s against %s", (pattern, path, expected) => {
    expect(matchesRoute(pattern, path)).toBe(expected);
  });
});
