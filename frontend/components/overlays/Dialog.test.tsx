import { screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { Dialog } from "./Dialog";
import { renderWithKit } from "./renderWithKit";

describe("dialog", () => {
  it.each([
    ["title with close", { title: "About" }, true],
    ["title with hideClose", { title: "About", hideClose: true }, false],
    ["no title", {}, false],
  ])("%s", (_name, props, hasClose) => {
    renderWithKit(
      <Dialog open {...props}>
        <p>body</p>
      </Dialog>,
    );
    expect(screen.getByText("body")).toBeInTheDocument();
    if ("title" in props) expect(screen.getByText("About")).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Close dialog" }) !== null).toBe(hasClose);
  });

  it("keeps clicks inside the dialog from the row that rendered it", async () => {
    const onRow = vi.fn();
    const onInside = vi.fn();
    const user = userEvent.setup();
    renderWithKit(
      <div onClick={onRow} onPointerDown={onRow}>
        <Dialog open title="About" footer={<button onClick={onInside}>Done</button>}>
          <p>body</p>
        </Dialog>
      </div>,
    );
    await user.click(screen.getByText("body"));
    await user.click(screen.getByRole("button", { name: "Done" }));
    expect(onInside).toHaveBeenCalledTimes(1);
    expect(onRow).not.toHaveBeenCalled();
  });

  it("calls onOpenChange, then onClose, when closed by its close button", async () => {
    const calls: string[] = [];
    const user = userEvent.setup();
    renderWithKit(
      <Dialog open title="About" onOpenChange={() => calls.push("change")} onClose={() => calls.push("close")}>
        body
      </Dialog>,
    );
    await user.click(screen.getByRole("button", { name: "Close dialog" }));
    expect(calls).toEqual(["change", "close"]);
  });
});
