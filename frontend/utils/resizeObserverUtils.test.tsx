import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, render, screen } from "@testing-library/react";
import { useState } from "react";
import { readEntrySize, useElementSize, useResizeObserver, useScrolling } from "./resizeObserverUtils";

// A hand-driven ResizeObserver: tests report sizes for observed elements.
class FakeObserver {
  static all: FakeObserver[] = [];
  targets: Element[] = [];
  constructor(public cb: ResizeObserverCallback) {
    FakeObserver.all.push(this);
  }
  observe(el: Element) {
    this.targets.push(el);
  }
  unobserve() {}
  disconnect() {
    this.targets = [];
  }
}

function report(el: Element, width: number, height: number) {
  const entry = {
    target: el,
    contentRect: { width, height },
    borderBoxSize: [{ inlineSize: width, blockSize: height }],
    contentBoxSize: [{ inlineSize: width, blockSize: height }],
  } as unknown as ResizeObserverEntry;
  act(() => {
    for (const o of FakeObserver.all) if (o.targets.includes(el)) o.cb([entry], o as unknown as ResizeObserver);
  });
}

beforeEach(() => {
  FakeObserver.all = [];
  vi.stubGlobal("ResizeObserver", FakeObserver);
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe("readEntrySize", () => {
  it.each([
    ["box sizes", { borderBoxSize: [{ inlineSize: 10, blockSize: 20 }], contentBoxSize: [{}], contentRect: { width: 1, height: 2 } }, "border-box", [10, 20]],
    ["no box sizes", { contentRect: { width: 7, height: 8 } }, "border-box", [7, 8]],
  ])("reads %s", (_, entry, box, [w, h]) => {
    expect(readEntrySize(entry as unknown as ResizeObserverEntry, box as "border-box")).toEqual({ width: w, height: h });
  });
});

describe("useElementSize", () => {
  let renders = 0;
  function Sized() {
    renders++;
    const { ref, width, height } = useElementSize();
    return <div ref={ref} data-testid="box">{`${width}x${height}`}</div>;
  }

  it("reports 0 × 0 until known, then real changes only", () => {
    renders = 0;
    render(<Sized />);
    const box = screen.getByTestId("box");
    expect(box.textContent).toBe("0x0");
    report(box, 100, 40);
    expect(box.textContent).toBe("100x40");
    const before = renders;
    report(box, 100, 40);
    expect(renders).toBe(before);
    report(box, 120, 40);
    expect(box.textContent).toBe("120x40");
  });

  it("measures a box that appears after the first render within 500 ms", async () => {
    vi.useFakeTimers();
    function Late() {
      const { ref, width, height } = useElementSize();
      const [shown, setShown] = useState(false);
      return (
        <>
          <button onClick={() => setShown(true)}>show</button>
          <span data-testid="size">{`${width}x${height}`}</span>
          {shown && <div ref={ref} data-testid="late" />}
        </>
      );
    }
    render(<Late />);
    act(() => screen.getByText("show").click());
    // The box is attached, but the observer starts only at the next poll.
    expect(FakeObserver.all.some((o) => o.targets.length > 0)).toBe(false);
    expect(screen.getByTestId("size").textContent).toBe("0x0");
    await act(() => vi.advanceTimersByTimeAsync(500));
    report(screen.getByTestId("late"), 30, 10);
    expect(screen.getByTestId("size").textContent).toBe("30x10");
  });
});

describe("useResizeObserver with onResize", () => {
  it("hands sizes to the callback without re-rendering the caller", () => {
    const onResize = vi.fn();
    let renders = 0;
    function Watch() {
      renders++;
      const ref = { current: null as HTMLDivElement | null };
      const [holder] = useState(ref);
      useResizeObserver({ ref: holder, box: "border-box", onResize });
      return <div ref={(el) => { holder.current = el; }} data-testid="w" />;
    }
    render(<Watch />);
    const before = renders;
    const el = screen.getByTestId("w");
    report(el, 5, 6);
    expect(onResize).toHaveBeenCalledWith({ width: 5, height: 6 });
    expect(renders).toBe(before);
  });
});

describe("useScrolling", () => {
  it("is true while the content is taller than its container", () => {
    function Scroller() {
      const { overflowRef, contentRef, scrolling } = useScrolling();
      return (
        <div ref={overflowRef} data-testid="outer" data-scrolling={String(scrolling)}>
          <div ref={contentRef} data-testid="inner" />
        </div>
      );
    }
    render(<Scroller />);
    const outer = screen.getByTestId("outer");
    report(outer, 100, 200);
    report(screen.getByTestId("inner"), 100, 300);
    expect(outer.dataset.scrolling).toBe("true");
    report(screen.getByTestId("inner"), 100, 150);
    expect(outer.dataset.scrolling).toBe("false");
  });
});
