import { act, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { renderWithKit } from "./renderWithKit";
import { Toaster } from "./Toaster";
import { toaster } from "./toaster";

let visibility: DocumentVisibilityState = "visible";

beforeEach(() => {
  vi.useFakeTimers();
  visibility = "visible";
  vi.spyOn(document, "visibilityState", "get").mockImplementation(() => visibility);
  renderWithKit(<Toaster />);
});

afterEach(async () => {
  act(() => toaster.remove());
  await vi.advanceTimersByTimeAsync(1000);
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const setPageHidden = (hidden: boolean) =>
  act(() => {
    visibility = hidden ? "hidden" : "visible";
    document.dispatchEvent(new Event("visibilitychange"));
  });

// The removal delay lets the exit animation run before the toast leaves the page.
const REMOVAL_MS = 200;

describe("toast lifetimes", () => {
  it.each([
    ["success", undefined, 2000],
    ["error", undefined, 5000],
    ["info", undefined, 5000],
    [undefined, undefined, 5000],
    ["success", 7000, 7000],
  ] as const)("a %s toast with duration %s stays %s ms", async (type, duration, lifetime) => {
    act(() => void toaster.create({ title: "Saved", type, duration }));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.getByText("Saved")).toBeInTheDocument();
    await act(() => vi.advanceTimersByTimeAsync(lifetime - 100));
    expect(screen.getByText("Saved")).toBeInTheDocument();
    await act(() => vi.advanceTimersByTimeAsync(100 + REMOVAL_MS + 100));
    expect(screen.queryByText("Saved")).not.toBeInTheDocument();
  });

  it("keeps a loading toast and the update offer for as long as their durations say", async () => {
    act(() => {
      toaster.create({ title: "Working", type: "loading" });
      toaster.create({ title: "Update available", type: "info", duration: 999999, closable: true });
    });
    await act(() => vi.advanceTimersByTimeAsync(999999 - 1000));
    expect(screen.getByText("Working")).toBeInTheDocument();
    expect(screen.getByText("Update available")).toBeInTheDocument();
    await act(() => vi.advanceTimersByTimeAsync(1000 + REMOVAL_MS + 100));
    expect(screen.queryByText("Update available")).not.toBeInTheDocument();
    expect(screen.getByText("Working")).toBeInTheDocument();
  });

  it("does not time out while the page is hidden and resumes once it is visible", async () => {
    act(() => void toaster.create({ title: "Copied", type: "success" }));
        await act(() => vi.advanceTimersByTimeAsync(1000));
    setPageHidden(true);
    await act(() => vi.advanceTimersByTimeAsync(60_000));
    expect(screen.getByText("Copied")).toBeInTheDocument();
    setPageHidden(false);
    await act(() => vi.advanceTimersByTimeAsync(2000 + REMOVAL_MS + 100));
    expect(screen.queryByText("Copied")).not.toBeInTheDocument();
  });

  it("holds a toast created while the page is hidden until the page is visible", async () => {
    setPageHidden(true);
    act(() => void toaster.create({ title: "Copied", type: "success" }));
    await act(() => vi.advanceTimersByTimeAsync(60_000));
    expect(screen.getByText("Copied")).toBeInTheDocument();
    setPageHidden(false);
    await act(() => vi.advanceTimersByTimeAsync(1900));
    expect(screen.getByText("Copied")).toBeInTheDocument();
    await act(() => vi.advanceTimersByTimeAsync(100 + REMOVAL_MS + 100));
    expect(screen.queryByText("Copied")).not.toBeInTheDocument();
  });

  it("runs the action, then dismisses the toast", async () => {
    const onClick = vi.fn();
    act(() => void toaster.create({ title: "Update available", duration: 999999, action: { label: "Update", onClick } }));
    await act(() => vi.advanceTimersByTimeAsync(0));
    const button = screen.getByRole("button", { name: "Update" });
    act(() => button.click());
    expect(onClick).toHaveBeenCalledTimes(1);
    await act(() => vi.advanceTimersByTimeAsync(REMOVAL_MS + 100));
    expect(screen.queryByText("Update available")).not.toBeInTheDocument();
  });
});

describe("toast store settings", () => {
  it("places toasts at the bottom centre and keeps the library's limits", () => {
    expect(toaster.attrs).toMatchObject({
      placement: "bottom",
      pauseOnPageIdle: true,
      max: 24,
      gap: 16,
      offsets: "1rem",
      removeDelay: 200,
      hotkey: ["altKey", "KeyT"],
    });
  });
});
