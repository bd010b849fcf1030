import { screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { describe, expect, it, vi } from "vitest";
import { Popover } from "./Popover";
import { renderWithKit } from "./renderWithKit";

const isOpen = () => screen.getByRole("button", { name: "Feedback" }).getAttribute("aria-expanded") === "true";

function Obedient({ onOpen, onClose }: { onOpen: () => void; onClose: () => void }) {
  const [open, setOpen] = useState(false);
  return (
    <Popover
      open={open}
      header="Scan me"
      onOpen={() => {
        onOpen();
        setOpen(true);
      }}
      onClose={() => {
        onClose();
        setOpen(false);
      }}
      trigger={<button>Feedback</button>}
    >
      body
    </Popover>
  );
}

describe("popover control", () => {
  it("opens and closes on its own without calling onOpen or onClose", async () => {
    const onOpen = vi.fn();
    const onClose = vi.fn();
    const onOpenChange = vi.fn();
    const user = userEvent.setup();
    renderWithKit(
      <Popover onOpen={onOpen} onClose={onClose} onOpenChange={onOpenChange} trigger={<button>Feedback</button>}>
        body
      </Popover>,
    );
    expect(isOpen()).toBe(false);
    await user.click(screen.getByRole("button", { name: "Feedback" }));
    await waitFor(() => expect(isOpen()).toBe(true));
    await user.click(screen.getByRole("button", { name: "Feedback" }));
    await waitFor(() => expect(isOpen()).toBe(false));
    expect(onOpenChange.mock.calls.map(([details]) => details.open)).toEqual([true, false]);
    expect(onOpen).not.toHaveBeenCalled();
    expect(onClose).not.toHaveBeenCalled();
  });

  it("stays closed when the parent ignores onOpen", async () => {
    const onOpen = vi.fn();
    const user = userEvent.setup();
    renderWithKit(
      <Popover open={false} onOpen={onOpen} trigger={<button>Feedback</button>}>
        body
      </Popover>,
    );
    await user.click(screen.getByRole("button", { name: "Feedback" }));
    expect(onOpen).toHaveBeenCalledTimes(1);
    expect(isOpen()).toBe(false);
  });

  it("asks the parent to open, and to close through its close mark", async () => {
    const onOpen = vi.fn();
    const onClose = vi.fn();
    const user = userEvent.setup();
    renderWithKit(<Obedient onOpen={onOpen} onClose={onClose} />);
    await user.click(screen.getByRole("button", { name: "Feedback" }));
    await waitFor(() => expect(isOpen()).toBe(true));
    expect(screen.getByText("Scan me")).toBeVisible();
    await user.click(screen.getByLabelText("Close"));
    await waitFor(() => expect(isOpen()).toBe(false));
    expect([onOpen.mock.calls.length, onClose.mock.calls.length]).toEqual([1, 1]);
  });

  it("has no header row when there is neither header nor close mark", () => {
    renderWithKit(
      <Popover hideClose defaultOpen trigger={<button>Feedback</button>}>
        <span>only body</span>
      </Popover>,
    );
    expect(screen.queryByLabelText("Close")).not.toBeInTheDocument();
    const body = screen.getByText("only body").parentElement!;
    expect(body.previousElementSibling).toBeNull();
  });
});
