import { screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { IconButton } from "../overlays/foundation";
import { renderWithKit } from "../overlays/renderWithKit";
import { Menu, type MenuOption } from "./Menu";

const options: MenuOption[] = [
  { value: 0, label: "Zero" },
  { value: 5, label: "Five" },
  { type: "divider" },
  { type: "group", title: "Sites", options: [{ value: "north", label: "North" }] },
];

const trigger = () => screen.getAllByRole("button")[0];

// The menu chooses the row under the pointer; jsdom only knows it after a hover.
async function pressItem(user: ReturnType<typeof userEvent.setup>, text: string) {
  const row = screen.getByText(text).closest("[role=menuitem]")!;
  await user.hover(row);
  await user.click(row);
}

async function openMenu(user: ReturnType<typeof userEvent.setup>) {
  await user.click(trigger());
  await waitFor(() => expect(trigger()).toHaveAttribute("aria-expanded", "true"));
}

describe("menu trigger", () => {
  it.each([
    ["single value 0", { value: 0 }, "Zero"],
    ["value inside a group", { value: "north" }, "North"],
    ["value matching nothing", { value: "south" }, "Select..."],
    ["own placeholder", { value: undefined, placeholder: "Pick a site" }, "Pick a site"],
    ["multiple with one value", { isMulti: true, value: [5] }, "1 Selected"],
    ["multiple with an empty list", { isMulti: true, value: [] }, "Select..."],
  ])("%s shows %j", (_name, props, text) => {
    renderWithKit(<Menu options={options} {...props} />);
    expect(trigger()).toHaveTextContent(text);
  });

  it.each([
    ["a text trigger", true, {}],
    ["an icon trigger", false, { as: IconButton, "aria-label": "More", icon: <span>i</span> }],
  ])("%s has a chevron: %s", (_name, chevron, props) => {
    const { container } = renderWithKit(<Menu options={options} {...(props as object)} />);
    expect(container.querySelector("[data-menu-chevron]") !== null).toBe(chevron);
  });
});

describe("menu choices", () => {
  it.each([
    ["single reports the value", { value: 5 }, "North", "north"],
    ["multiple appends an unselected value", { isMulti: true, value: [5] }, "Zero", [5, 0]],
    ["multiple removes the selected value", { isMulti: true, value: [5] }, "Five", []],
  ])("%s", async (_name, props, itemText, payload) => {
    const onChange = vi.fn();
    const user = userEvent.setup();
    renderWithKit(<Menu options={options} onChange={onChange} {...props} />);
    await openMenu(user);
    await pressItem(user, itemText);
    expect(onChange.mock.calls).toEqual([[payload]]);
  });

  it("toggles once when a multiple item's own checkbox is pressed", async () => {
    const onChange = vi.fn();
    const user = userEvent.setup();
    renderWithKit(<Menu options={options} isMulti value={[5]} onChange={onChange} />);
    await openMenu(user);
    const row = screen.getByText("Zero").closest("[role=menuitem]")!;
    await user.click(row.querySelector("[data-part=control]")!);
    expect(onChange.mock.calls).toEqual([[[5, 0]]]);
  });

  it.each([
    ["single closes after a choice", false, "false"],
    ["multiple stays open", true, "true"],
  ])("%s", async (_name, isMulti, expanded) => {
    const onClose = vi.fn();
    const user = userEvent.setup();
    renderWithKit(<Menu options={options} isMulti={isMulti} value={isMulti ? [] : 5} onChange={() => {}} onClose={onClose} />);
    await openMenu(user);
    await pressItem(user, "North");
    await waitFor(() => expect(trigger()).toHaveAttribute("aria-expanded", expanded));
    expect(onClose).toHaveBeenCalledTimes(isMulti ? 0 : 1);
  });

  it("calls menuProps.onOpenChange before onClose, and onCancel when nothing was chosen", async () => {
    const calls: string[] = [];
    const user = userEvent.setup();
    renderWithKit(
      <Menu
        options={options}
        value={5}
        onChange={() => calls.push("change")}
        menuProps={{ onOpenChange: (d) => calls.push(d.open ? "open" : "shut") }}
        onClose={() => calls.push("close")}
        onCancel={() => calls.push("cancel")}
      />,
    );
    await openMenu(user);
    await user.keyboard("{Escape}");
    await waitFor(() => expect(calls).toContain("close"));
    await openMenu(user);
    await pressItem(user, "Zero");
    await waitFor(() => expect(calls.filter((c) => c === "close")).toHaveLength(2));
    expect(calls).toEqual(["open", "shut", "cancel", "close", "open", "change", "shut", "close"]);
  });

  it("chooses the highlighted item once with the keyboard", async () => {
    const onChange = vi.fn();
    const user = userEvent.setup();
    renderWithKit(<Menu options={options} value={5} onChange={onChange} />);
    await openMenu(user);
    await user.keyboard("{ArrowDown}{ArrowDown}{Enter}");
    await waitFor(() => expect(onChange).toHaveBeenCalled());
    expect(onChange.mock.calls).toHaveLength(1);
    expect([0, 5, "north"]).toContain(onChange.mock.calls[0][0]);
  });

  it("does nothing on a press without onChange", async () => {
    const user = userEvent.setup();
    renderWithKit(<Menu options={options} value={5} />);
    await openMenu(user);
    await pressItem(user, "Zero");
    expect(trigger()).toHaveTextContent("Five");
  });
});
