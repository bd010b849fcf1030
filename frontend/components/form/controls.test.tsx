import { act, fireEvent, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { renderWithKit } from "../overlays/renderWithKit";
import { CheckBox } from "./CheckBox";
import { DebouncedTextField, STATUS_MS } from "./DebouncedTextField";
import { DeleteConfirmButton } from "./DeleteConfirmButton";
import { Select } from "./Select";
import { ToggleButton, getSegmentRadius } from "./ToggleButton";

afterEach(() => vi.useRealTimers());

describe("toggle button", () => {
  it("reports every press, the selected segment included, and keeps it from the row", async () => {
    const onChange = vi.fn();
    const onRow = vi.fn();
    const user = userEvent.setup();
    renderWithKit(
      <div onClick={onRow}>
        <ToggleButton label="Source" options={["facility", "standalone"]} value="facility" onChange={onChange} />
      </div>,
    );
    await user.click(screen.getByRole("button", { name: "Facility" }));
    await user.click(screen.getByRole("button", { name: "Standalone" }));
    expect(onChange.mock.calls).toEqual([["facility"], ["standalone"]]);
    expect(onRow).not.toHaveBeenCalled();
  });

  it.each([
    ["sm", "8px"],
    ["md", "12px"],
    ["xs", "3px"],
    ["none", "0px"],
  ] as const)("a %s container gives segments a %s radius", (radius, expected) => {
    expect(getSegmentRadius(radius)).toBe(expected);
  });
});

describe("checkbox", () => {
  it("reports the new state and keeps its click from the row", async () => {
    const onChange = vi.fn();
    const onRow = vi.fn();
    const user = userEvent.setup();
    renderWithKit(
      <div onClick={onRow}>
        <CheckBox onChange={onChange}>Select all</CheckBox>
      </div>,
    );
    await user.click(screen.getByText("Select all"));
    expect(onChange.mock.calls).toEqual([[true]]);
    expect(onRow).not.toHaveBeenCalled();
  });
});

describe("select", () => {
  it("shows its placeholder without a value", () => {
    renderWithKit(<Select options={[{ value: "a", label: "Alpha" }]} />);
    expect(screen.getByText("Select option")).toBeInTheDocument();
  });

  it.each([
    ["single mode reports the chosen value", false, "b"],
    ["multiple mode reports the list", true, ["a", "b"]],
  ])("%s", async (_name, multiple, expected) => {
    const onChange = vi.fn();
    const user = userEvent.setup();
    renderWithKit(
      <Select
        multiple={multiple}
        value={multiple ? ["a"] : "a"}
        onChange={onChange}
        options={[{ value: "a", label: "Alpha" }, { value: "b", label: "Beta" }]}
      />,
    );
    await user.click(screen.getByRole("combobox"));
    const option = await screen.findByRole("option", { name: "Beta" });
    await user.hover(option);
    await user.click(option);
    expect(onChange.mock.calls).toEqual([[expected]]);
  });

  it("shows the chosen option's label", () => {
    renderWithKit(<Select options={[{ value: "a", label: "Alpha" }]} value="a" placeholder="Select an item" />);
    expect(screen.queryByText("Select an item")).not.toBeInTheDocument();
    expect(screen.getAllByText("Alpha").length).toBeGreaterThan(0);
  });
});

describe("debounced text field", () => {
  function Saving({ delay, onSaved, controlled }: { delay: number | null; onSaved: (text: string) => void; controlled?: boolean }) {
    const [value, setValue] = useState("Hello");
    return (
      <DebouncedTextField
        value={value}
        showStatus
        controlled={controlled}
        onChange={(text) => {
          onSaved(text);
          if (delay !== null) setTimeout(() => setValue(text), delay);
        }}
      />
    );
  }
  const status = () => document.querySelector("[data-status]")?.getAttribute("data-status") ?? null;

  it("reports only the newest text once typing pauses", async () => {
    vi.useFakeTimers();
    const onSaved = vi.fn();
    renderWithKit(<Saving delay={null} onSaved={onSaved} />);
    const input = screen.getByRole("textbox");
    fireEvent.change(input, { target: { value: "Hello W" } });
    await act(() => vi.advanceTimersByTimeAsync(200));
    fireEvent.change(input, { target: { value: "Hello Wo" } });
    await act(() => vi.advanceTimersByTimeAsync(299));
    expect(onSaved).not.toHaveBeenCalled();
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(onSaved.mock.calls).toEqual([["Hello Wo"]]);
    expect(input).toHaveValue("Hello Wo");
  });

  it.each([
    ["the value comes back in time: synced, then nothing", 500, [["pending", 0], ["synced", 300 + 500], [null, STATUS_MS]]],
    ["the value never comes back: error", null, [["pending", 0], ["error", STATUS_MS]]],
  ] as const)("%s", async (_name, delay, steps) => {
    vi.useFakeTimers();
    renderWithKit(<Saving delay={delay} onSaved={() => {}} />);
    fireEvent.change(screen.getByRole("textbox"), { target: { value: "Hello!" } });
    for (const [expected, ms] of steps) {
      await act(() => vi.advanceTimersByTimeAsync(ms));
      expect(status()).toBe(expected);
    }
  });
});

describe("delete confirm button", () => {
  const openDialog = async (user: ReturnType<typeof userEvent.setup>, label?: string) => {
    await user.click(screen.getAllByRole("button", { name: label ?? "Delete" })[0]);
    return screen.findByPlaceholderText(`Type ${label ?? "Delete"}`);
  };
  const footerButton = (label = "Delete") => screen.getAllByRole("button", { name: label }).at(-1)!;

  it.each([
    ["the label", "Delete", true],
    ["the label with spaces around it", "  Delete ", true],
    ["lower case", "delete", false],
    ["nothing", "", false],
  ])("typing %s enables deletion: %s", async (_name, typed, enabled) => {
    const user = userEvent.setup();
    renderWithKit(<DeleteConfirmButton onDelete={() => {}} />);
    const field = await openDialog(user);
    expect(screen.getByText('If you are sure type "Delete" below.')).toBeInTheDocument();
    if (typed) await user.type(field, typed);
    expect(footerButton()).toHaveProperty("disabled", !enabled);
  });

  it("asks for a custom label exactly as it must be typed", async () => {
    const onDelete = vi.fn();
    const user = userEvent.setup();
    renderWithKit(<DeleteConfirmButton buttonLabel="remove site" onDelete={onDelete} />);
    const field = await openDialog(user, "remove site");
    expect(screen.getByText('If you are sure type "remove site" below.')).toBeInTheDocument();
    expect(screen.getByText("remove site?")).toBeInTheDocument();
    await user.type(field, "remove site{Enter}");
    expect(onDelete).toHaveBeenCalledTimes(1);
  });

  it("clears the text when closed without deleting", async () => {
    const onDelete = vi.fn();
    const user = userEvent.setup();
    renderWithKit(<DeleteConfirmButton onDelete={onDelete} />);
    await user.type(await openDialog(user), "Dele");
    await user.keyboard("{Escape}");
    const field = await openDialog(user);
    expect(field).toHaveValue("");
    await user.type(field, "Delete");
    await user.click(footerButton());
    expect(onDelete).toHaveBeenCalledTimes(1);
  });
});
