import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { setCloudBinding } from "@/utils/cloud";
import { createFakeCloud, type FakeCloud } from "@/utils/cloud/fake";
import { getDefaultTrackingProperties } from "@/utils/analytics/userTracking";
import { VisitorSettings } from "./VisitorSettings";
import { keyboardShown, pressKeys, renderSettings, stamps } from "./testing";

const NOW = 1_765_000_000_000;
let fake: FakeCloud;

const lobby = {
  ...stamps("f1"),
  title: "Lobby",
  workspaceId: "w1",
  template: { id: "t1", welcome: { title: { en: "Hi" } } },
  location: { city: "Lyon", country: "FR", lat: 1, lng: 2, timezone: "Europe/Paris" },
  companyName: "Acme",
  visitorNames: ["Ann", "Bob", "Cy"],
};

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(NOW);
  fake = createFakeCloud();
  fake.setDoc("facilities", "f1", { ...lobby, id: undefined });
  setCloudBinding(fake.binding);
});
afterEach(() => {
  cleanup();
  setCloudBinding(undefined);
  vi.useRealTimers();
  vi.restoreAllMocks();
});

async function show(onDirty = vi.fn()) {
  renderSettings(<VisitorSettings onDirty={onDirty} />, { facilityId: "f1" });
  await waitFor(() => expect(headerField().value).toBe("Acme"));
  return onDirty;
}

// The header field is the first input; the add-name field the one with the placeholder.
const headerField = () => document.querySelectorAll("input")[0] as HTMLInputElement;
const addField = () => screen.getAllByPlaceholderText("Name")[0] as HTMLInputElement;
const rowNames = () => [...document.querySelectorAll("[data-visitor-row]")].map((row) => row.querySelector("p")?.textContent ?? row.textContent);
// While a keyboard is open the page behind it is hidden from assistive technology.
const saveButton = () => screen.getByRole("button", { name: "Save", hidden: true });
const cancelButton = () => screen.queryByRole("button", { name: "Cancel" });
const row = (name: string) => [...document.querySelectorAll<HTMLElement>("[data-visitor-row]")].find((el) => el.textContent?.includes(name))!;

describe("saving the visitor settings", () => {
  it("writes only the header and the names, stamped, and then counts nothing as unsaved", async () => {
    // Someone else changes the title meanwhile; the save must not write it back.
    const onDirty = await show();
    fake.docs.set("facilities/f1", { ...fake.docs.get("facilities/f1")!, title: "Renamed elsewhere" });

    fireEvent.change(headerField(), { target: { value: "Acme Labs" } });
    fireEvent.click(within(row("Bob")).getByRole("button", { name: "Remove name" }));
    fireEvent.change(addField(), { target: { value: "  Dee  " } });
    fireEvent.click(screen.getByRole("button", { name: "Add name" }));
    expect(onDirty).toHaveBeenLastCalledWith(true);

    fireEvent.click(saveButton());
    await waitFor(() => expect(fake.updates).toHaveLength(1));
    expect(fake.updates[0]).toEqual({
      collection: "facilities",
      id: "f1",
      fields: { companyName: "Acme Labs", visitorNames: ["Ann", "Cy", "Dee"], updated: NOW, updatedBy: "u1" },
    });
    expect(fake.docs.get("facilities/f1")?.title).toBe("Renamed elsewhere");
    await waitFor(() => expect(saveButton()).toBeDisabled());
    expect(cancelButton()).toBeNull();
    expect(onDirty).toHaveBeenLastCalledWith(false);
    expect(rowNames()).toEqual(["Ann", "Cy", "Dee"]);
  });

  it("saves a row edited to nothing as an empty name", async () => {
    await show();
    fireEvent.click(within(row("Bob")).getByText("Bob"));
    await waitFor(() => expect(keyboardShown()).toBe(true));
    pressKeys("{bksp}", "{bksp}", "{bksp}", "{enter}");
    await waitFor(() => expect(keyboardShown()).toBe(false));
    expect(rowNames()).toEqual(["Ann", "", "Cy"]);
    fireEvent.click(saveButton());
    await waitFor(() => expect(fake.updates).toHaveLength(1));
    expect(fake.updates[0].fields.visitorNames).toEqual(["Ann", "", "Cy"]);
  });

  it("keeps a failed save unsaved and reports it to the console only", async () => {
    const logged = vi.spyOn(console, "error").mockImplementation(() => undefined);
    fake.binding.documents.update = async () => {
      throw Object.assign(new Error("denied"), { code: "permission-denied" });
    };
    const onDirty = await show();
    fireEvent.change(headerField(), { target: { value: "Acme Labs" } });
    fireEvent.click(saveButton());
    await waitFor(() => expect(logged).toHaveBeenCalled());
    expect(saveButton()).toBeEnabled();
    expect(cancelButton()).not.toBeNull();
    expect(headerField().value).toBe("Acme Labs");
    expect(onDirty).toHaveBeenLastCalledWith(true);
    expect(screen.queryByRole("alert")).toBeNull();
  });
});

describe("editing", () => {
  it("types the header on the on-screen keyboard and sets the analytics header at once", async () => {
    await show();
    fireEvent.click(headerField());
    await waitFor(() => expect(keyboardShown()).toBe(true));
    pressKeys("{space}", "L", "a", "b");
    expect(headerField().value).toBe("Acme Lab");
    expect(getDefaultTrackingProperties().companyName).toBe("Acme Lab");
    expect(saveButton()).toBeEnabled();
  });

  it("clears the header without opening the keyboard and leaves the analytics header alone", async () => {
    await show();
    fireEvent.change(headerField(), { target: { value: "Typed" } });
    fireEvent.click(screen.getByRole("button", { name: "Clear header" }));
    expect(headerField().value).toBe("");
    expect(keyboardShown()).toBe(false);
    expect(getDefaultTrackingProperties().companyName).toBe("Typed");
  });

  it("Cancel restores header, names and order, and a row's keyboard then opens on the restored name", async () => {
    await show();
    fireEvent.change(headerField(), { target: { value: "Other" } });
    fireEvent.click(within(row("Ann")).getByText("Ann"));
    await waitFor(() => expect(keyboardShown()).toBe(true));
    pressKeys("{bksp}", "{bksp}", "{bksp}", "Z", "{enter}");
    await waitFor(() => expect(keyboardShown()).toBe(false));
    expect(rowNames()).toEqual(["Z", "Bob", "Cy"]);

    fireEvent.click(cancelButton()!);
    expect(headerField().value).toBe("Acme");
    expect(rowNames()).toEqual(["Ann", "Bob", "Cy"]);
    expect(saveButton()).toBeDisabled();
    expect(cancelButton()).toBeNull();

    fireEvent.click(within(row("Ann")).getByText("Ann"));
    await waitFor(() => expect(keyboardShown()).toBe(true));
    expect(screen.getAllByDisplayValue("Ann").length).toBeGreaterThan(0);
  });

  it.each([
    ["the Add name button", () => fireEvent.click(screen.getByRole("button", { name: "Add name" }))],
    ["Enter in the field", () => fireEvent.keyDown(addField(), { key: "Enter" })],
  ])("a name of only spaces is not added by %s, and the field is emptied", async (_name, submit) => {
    await show();
    fireEvent.change(addField(), { target: { value: "   " } });
    expect(screen.getByRole("button", { name: "Add name" })).toBeEnabled();
    submit();
    expect(addField().value).toBe("");
    expect(rowNames()).toEqual(["Ann", "Bob", "Cy"]);
    expect(saveButton()).toBeDisabled();
  });

  it("adds a name when the add field's keyboard closes, and by Enter in its panel without closing it", async () => {
    await show();
    fireEvent.click(addField());
    await waitFor(() => expect(keyboardShown()).toBe(true));
    pressKeys("D", "e", "e");
    const panelField = screen.getAllByDisplayValue("Dee").find((el) => el !== addField())!;
    fireEvent.keyDown(panelField, { key: "Enter" });
    expect(rowNames()).toEqual(["Ann", "Bob", "Cy", "Dee"]);
    expect(keyboardShown()).toBe(true);
    // The emptied text starts the next name with a capital.
    pressKeys("E", "d", "{enter}");
    await waitFor(() => expect(keyboardShown()).toBe(false));
    expect(rowNames()).toEqual(["Ann", "Bob", "Cy", "Dee", "Ed"]);
    expect(addField().value).toBe("");
  });
});

describe("following the facility", () => {
  it("shows a new version of the facility when nothing is edited", async () => {
    await show();
    fake.setDoc("facilities", "f1", { ...fake.docs.get("facilities/f1")!, companyName: "Theirs", visitorNames: ["Zed"] });
    await waitFor(() => expect(headerField().value).toBe("Theirs"));
    expect(rowNames()).toEqual(["Zed"]);
  });

  it("keeps unsaved edits over a new version of the facility", async () => {
    await show();
    fireEvent.change(headerField(), { target: { value: "Mine" } });
    fake.setDoc("facilities", "f1", { ...fake.docs.get("facilities/f1")!, companyName: "Theirs", visitorNames: ["Zed"] });
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(headerField().value).toBe("Mine");
    expect(rowNames()).toEqual(["Ann", "Bob", "Cy"]);
    expect(saveButton()).toBeEnabled();
  });

  it("disables every input without a facility", async () => {
    renderSettings(<VisitorSettings />);
    expect(headerField()).toBeDisabled();
    expect(addField()).toBeDisabled();
    expect(screen.getByRole("button", { name: "Add name" })).toBeDisabled();
    expect(saveButton()).toBeDisabled();
    expect(rowNames()).toEqual([]);
  });
});
