import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, render } from "@testing-library/react";
import { useIntercomUtils } from "./intercomUtils";

function Drawer({ open }: { open: boolean }) {
  useIntercomUtils(open);
  return null;
}

function Page({ a, b }: { a: boolean; b: boolean }) {
  return (
    <>
      <Drawer open={a} />
      <Drawer open={b} />
    </>
  );
}

describe("useIntercomUtils", () => {
  let intercom: ReturnType<typeof vi.fn>;
  beforeEach(() => {
    vi.useFakeTimers();
    intercom = vi.fn();
    (globalThis as { Intercom?: unknown }).Intercom = intercom;
  });
  afterEach(() => {
    delete (globalThis as { Intercom?: unknown }).Intercom;
    vi.useRealTimers();
  });

  it("keeps the widget hidden while any drawer is open and puts it on top 100 ms after the last closes", async () => {
    const view = render(<Page a={true} b={true} />);
    await act(() => vi.advanceTimersByTimeAsync(100));
    expect(intercom).toHaveBeenLastCalledWith("update", { z_index: -10 });

    view.rerender(<Page a={false} b={true} />);
    await act(() => vi.advanceTimersByTimeAsync(100));
    expect(intercom).toHaveBeenLastCalledWith("update", { z_index: -10 });

    intercom.mockClear();
    view.rerender(<Page a={false} b={false} />);
    await act(() => vi.advanceTimersByTimeAsync(99));
    expect(intercom).not.toHaveBeenCalled();
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(intercom).toHaveBeenCalledTimes(1);
    expect(intercom).toHaveBeenLastCalledWith("update", { z_index: 1000000 });
    view.unmount();
  });

  it("carries out only the last request within 100 ms", async () => {
    const view = render(<Page a={true} b={false} />);
    await act(() => vi.advanceTimersByTimeAsync(50));
    view.rerender(<Page a={false} b={false} />);
    await act(() => vi.advanceTimersByTimeAsync(100));
    expect(intercom).toHaveBeenCalledTimes(1);
    expect(intercom).toHaveBeenCalledWith("update", { z_index: 1000000 });
    view.unmount();
  });

  it("forgets an unmounted drawer's wish", async () => {
    const view = render(<Drawer open={true} />);
    await act(() => vi.advanceTimersByTimeAsync(100));
    view.unmount();
    await act(() => vi.advanceTimersByTimeAsync(100));
    expect(intercom).toHaveBeenLastCalledWith("update", { z_index: 1000000 });
  });

  it("does nothing without a widget", async () => {
    delete (globalThis as { Intercom?: unknown }).Intercom;
    const view = render(<Drawer open={true} />);
    await act(() => vi.advanceTimersByTimeAsync(200));
    view.unmount();
    expect(intercom).not.toHaveBeenCalled();
  });
});
