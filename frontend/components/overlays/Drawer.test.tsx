import { act, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { Drawer, DRAWER_OPEN_MS } from "./Drawer";
import { renderWithKit } from "./renderWithKit";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

const fullyOpen = () => !!screen.queryByText("names")?.closest("[data-part=content]")?.hasAttribute("data-fully-open");

describe("drawer", () => {
  it.each([
    ["opened and left open", [[true, DRAWER_OPEN_MS]], true],
    ["not yet 500 ms open", [[true, DRAWER_OPEN_MS - 1]], false],
    ["closed before 500 ms, then time passes", [[true, 300], [false, 1000]], false],
    ["reopened after an early close counts anew", [[true, 300], [false, 100], [true, 300]], false],
    ["reopened and held 500 ms", [[true, 300], [false, 100], [true, DRAWER_OPEN_MS]], true],
  ] as const)("%s", async (_name, steps, expected) => {
    const view = renderWithKit(<Drawer open={false} header="Visitors">names</Drawer>);
    for (const [open, ms] of steps) {
      view.rerender(<Drawer open={open} header="Visitors">names</Drawer>);
      await act(() => vi.advanceTimersByTimeAsync(ms));
    }
    expect(fullyOpen()).toBe(expected);
  });

  it("leaves no timer behind when unmounted while opening", async () => {
    const view = renderWithKit(<Drawer open={false}>names</Drawer>);
    await act(() => vi.advanceTimersByTimeAsync(1000));
    const idle = vi.getTimerCount();
    view.rerender(<Drawer open>names</Drawer>);
    view.unmount();
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(vi.getTimerCount()).toBeLessThanOrEqual(idle);
  });

  it("forwards onOpenChange before calling onClose", async () => {
    vi.useRealTimers();
    const calls: string[] = [];
    renderWithKit(
      <Drawer open onOpenChange={() => calls.push("change")} onClose={() => calls.push("close")}>
        names
      </Drawer>,
    );
    await userEvent.setup().click(await screen.findByRole("button", { name: "close drawer" }));
    await waitFor(() => expect(calls).toEqual(["change", "close"]));
  });
});
