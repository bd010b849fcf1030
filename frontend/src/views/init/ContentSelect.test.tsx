import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import type { IFacility, IWorkspace } from "@/types/common";
import type { TemplateDocs } from "@/src/types";
import { setCloudBinding } from "@/utils/cloud";
import { createFakeCloud, type FakeCloud } from "@/utils/cloud/fake";
import { ContentSelect } from "./ContentSelect";
import { admin, operator, renderSettings, stamps, type SettingsFixture } from "./testing";

let fake: FakeCloud;
let lists: Record<string, unknown[]>;

const workspace = (id: string, title: string) => ({ ...stamps(id), title, scope: "qyx", isArchived: false });
const main = { ...workspace("w1", "Main"), userIds: ["u1"], userById: {}, pendingUserByEmail: {}, traitTagById: {} } as IWorkspace;
const lobby = { ...stamps("f1"), title: "Lobby", workspaceId: "w1" } as IFacility;
const templateDocs = { template: { ...stamps("t1"), title: "Spring tour", workspaceId: "w1" } } as unknown as TemplateDocs;

beforeEach(() => {
  fake = createFakeCloud();
  lists = { Workspace: [workspace("w1", "Main"), workspace("w2", "")], facilities: [lobby], templates: [] };
  fake.onCall = (_name, request) => lists[(request as { collection: string }).collection] ?? [];
  setCloudBinding(fake.binding);
  localStorage.clear();
});
afterEach(() => {
  cleanup();
  setCloudBinding(undefined);
  vi.restoreAllMocks();
  localStorage.clear();
});

const show = (fixture: SettingsFixture) => renderSettings(<ContentSelect />, fixture);
const offline = () => vi.spyOn(navigator, "onLine", "get").mockReturnValue(false);
const button = (name: string) => screen.getByRole("button", { name });
/** The text of a read-only field, found by its label. */
const readOnly = (label: string) => screen.getByText(label).parentElement?.parentElement?.querySelector("p:last-child")?.textContent;
const listed = (collection: string) => fake.calls.filter((call) => (call.request as { collection: string }).collection === collection);

// Offline by the system's flag, or online with a cloud that stayed silent past the 10 s rule.
const noCloud: [string, () => Partial<SettingsFixture>][] = [
  ["offline", () => (offline(), {})],
  ["with a silent cloud", () => ({ loading: { cloudSilent: true } })],
];

describe.each(noCloud)("%s", (_name, noCloudNow) => {
  it("shows the known workspace and facility read-only", async () => {
    show({ ...noCloudNow(), config: { workspace: main, facility: lobby } });
    expect(readOnly("Workspace")).toBe("Main");
    expect(readOnly("Facility")).toBe("Lobby");
    expect(screen.queryByRole("button", { name: /Select/ })).toBeNull();
    expect(screen.queryByRole("button", { name: "Refresh" })).toBeNull();
  });

  it("shows the template read-only for an administrator picking templates", () => {
    const fixture = noCloudNow();
    localStorage.setItem("template-source", JSON.stringify("standalone"));
    show({ ...fixture, user: admin, config: { workspace: main, templateDocs } });
    expect(readOnly("Template")).toBe("Spring tour");
  });

  it("says so when no workspace is known, and keeps the facility menu without a facility", () => {
    show(noCloudNow());
    expect(readOnly("Workspace")).toBe("No Workspaces Available");
    expect(screen.getByText("Facility")).toBeInTheDocument();
    expect(button("Refresh")).toBeDisabled();
  });
});

describe("while the lists are on their way", () => {
  it("the pickers show the current workspace and facility, and open only once their lists have come", async () => {
    let answer = () => {};
    const arrived = new Promise<void>((ok) => (answer = ok));
    fake.onCall = async (_name, request) => {
      await arrived;
      return lists[(request as { collection: string }).collection] ?? [];
    };
    show({ config: { workspace: main, facility: lobby } });
    expect(screen.getByRole("button", { name: /Main/ })).toBeDisabled();
    expect(screen.getByRole("button", { name: /Lobby/ })).toBeDisabled();
    answer();
    await waitFor(() => expect(screen.getByRole("button", { name: /Main/ })).toBeEnabled());
    await waitFor(() => expect(screen.getByRole("button", { name: /Lobby/ })).toBeEnabled());
  });
});

describe("the workspace row", () => {
  it("makes the only workspace current by itself, once, and shows it read-only", async () => {
    lists.Workspace = [workspace("w1", "Main")];
    const updateWorkspace = vi.fn();
    const { rerender } = show({ config: { updateWorkspace } });
    await waitFor(() => expect(updateWorkspace).toHaveBeenCalledWith("w1"));
    rerender(<ContentSelect />);
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(updateWorkspace).toHaveBeenCalledTimes(1);
    expect(readOnly("Workspace")).toBe("No Workspaces Available");
  });

  it("leaves a current workspace alone when it is the only one", async () => {
    lists.Workspace = [workspace("w1", "Main")];
    const updateWorkspace = vi.fn();
    show({ config: { workspace: main, updateWorkspace } });
    await waitFor(() => expect(readOnly("Workspace")).toBe("Main"));
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(updateWorkspace).not.toHaveBeenCalled();
  });

  it("offers every workspace, an untitled one as Draft, and chooses by id", async () => {
    const updateWorkspace = vi.fn();
    show({ config: { updateWorkspace } });
    const trigger = await screen.findByRole("button", { name: /Select Workspace/ });
    await waitFor(() => expect(trigger).toBeEnabled());
    fireEvent.click(trigger);
    const draft = await screen.findByRole("menuitem", { name: "Draft" });
    expect(screen.getByRole("menuitem", { name: "Main" })).toBeInTheDocument();
    fireEvent.click(draft);
    expect(updateWorkspace).toHaveBeenCalledWith("w2");
    expect(listed("Workspace")[0].request).toMatchObject({ constraints: expect.arrayContaining([{ field: "scope", op: "==", value: "qyx" }]) });
  });
});

describe("the facility picker", () => {
  it("shows the placeholder and stays disabled for an empty list; Refresh asks again", async () => {
    lists.facilities = [];
    show({ config: { workspace: main } });
    const trigger = await screen.findByRole("button", { name: /No Facilities Available/ });
    expect(trigger).toBeDisabled();
    await waitFor(() => expect(button("Refresh")).toBeEnabled());
    const asked = listed("facilities").length;
    lists.facilities = [lobby];
    fireEvent.click(button("Refresh"));
    await waitFor(() => expect(listed("facilities").length).toBe(asked + 1));
    await waitFor(() => expect(screen.getByRole("button", { name: /Select Facility/ })).toBeEnabled());
  });

  it.each([
    ["getting-assets", false],
    ["getting-documents", false],
    ["initializing", false],
    ["done", true],
  ] as const)("Refresh at loading status %s: enabled %s", async (status, enabled) => {
    show({ config: { workspace: main, facility: lobby }, loading: { status } });
    await waitFor(() => expect(screen.getByRole("button", { name: /Lobby/ })).toBeEnabled());
    expect(button("Refresh").hasAttribute("disabled")).toBe(!enabled);
  });

  it("chooses a facility by id", async () => {
    const updateFacility = vi.fn();
    show({ config: { workspace: main, updateFacility } });
    const trigger = await screen.findByRole("button", { name: /Select Facility/ });
    await waitFor(() => expect(trigger).toBeEnabled());
    fireEvent.click(trigger);
    fireEvent.click(await screen.findByRole("menuitem", { name: "Lobby" }));
    expect(updateFacility).toHaveBeenCalledWith("f1");
  });
});

describe("the template source", () => {
  it("gives an administrator with standalone the template picker and Copy Template", async () => {
    localStorage.setItem("template-source", JSON.stringify("standalone"));
    lists.templates = [{ ...stamps("t2"), title: "B tour", workspaceId: "w1" }, { ...stamps("t1"), title: "A tour", workspaceId: "w1" }];
    const copyLatestTemplate = vi.fn(async () => undefined);
    const updateTemplateId = vi.fn();
    show({ user: admin, config: { workspace: main, updateTemplateId }, loading: { copyLatestTemplate } });
    expect(screen.queryByRole("button", { name: "Refresh" })).toBeNull();
    fireEvent.click(button("Copy Template"));
    expect(copyLatestTemplate).toHaveBeenCalledTimes(1);

    const trigger = await screen.findByRole("button", { name: /Select Template/ });
    await waitFor(() => expect(trigger).toBeEnabled());
    fireEvent.click(trigger);
    const items = await screen.findAllByRole("menuitem");
    expect(items.map((item) => item.textContent)).toEqual(["A tour", "B tour"]);
    fireEvent.click(items[1]);
    expect(updateTemplateId).toHaveBeenCalledWith("t2");
  });

  it("disables Copy Template while there is nothing to copy", () => {
    localStorage.setItem("template-source", JSON.stringify("standalone"));
    show({ user: admin, config: { workspace: main } });
    expect(button("Copy Template")).toBeDisabled();
  });

  it("switches an administrator back to the facility picker and stores the choice", async () => {
    localStorage.setItem("template-source", JSON.stringify("standalone"));
    show({ user: admin, config: { workspace: main } });
    fireEvent.click(button("Facility"));
    expect(await screen.findByRole("button", { name: "Refresh" })).toBeInTheDocument();
    expect(JSON.parse(localStorage.getItem("template-source")!)).toBe("facility");
  });

  it("shows someone who is not an administrator the facility picker whatever is stored", () => {
    localStorage.setItem("template-source", JSON.stringify("standalone"));
    show({ user: operator, config: { workspace: main } });
    expect(screen.queryByText("Source")).toBeNull();
    expect(screen.queryByRole("button", { name: "Copy Template" })).toBeNull();
    expect(button("Refresh")).toBeInTheDocument();
  });
});
