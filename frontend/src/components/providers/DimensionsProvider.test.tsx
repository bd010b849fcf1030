import { describe, expect, it, vi } from "vitest";
import { act, render, screen } from "@testing-library/react";
import { ChakraProvider, defaultSystem } from "@chakra-ui/react";
import { appRatio, DimensionsProvider, getScale, getUsableHeight, useHeight, useScale } from "./DimensionsProvider";

describe("scale rule", () => {
  it.each([
    ["1920x1080 landscape", 1920, 1080, 1080, 1.08],
    ["3840x2160", 3840, 2160, 2160, 2.16],
    ["1366x1024 exactly the design ratio", 1366, 1024, 1024, 1.024],
    ["1280x1024 narrower than the design ratio", 1280, 1024, 959.53, 0.95953],
    ["1024x768 gives 767.63, not 768", 1024, 768, 767.63, 0.76763],
    ["1080x1920 portrait", 1080, 1920, 809.6, 0.8096],
    ["unmeasured 0x0", 0, 0, 0, 0],
  ])("%s", (_name, width, height, usable, scale) => {
    expect(getUsableHeight({ width, height })).toBeCloseTo(usable, 2);
    expect(getScale({ width, height })).toBeCloseTo(scale, 5);
  });

  it("uses the design ratio 1366/1024", () => {
    expect(appRatio).toBe(1.333984375);
  });
});

describe("DimensionsProvider", () => {
  // A controllable resize observer: tests report sizes by hand.
  const observers: Array<{ cb: ResizeObserverCallback; el?: Element }> = [];
  class FakeResizeObserver {
    constructor(public cb: ResizeObserverCallback) { observers.push(this as never); }
    el?: Element;
    observe(el: Element) { this.el = el; }
    unobserve() {}
    disconnect() {}
  }
  function report(width: number, height: number) {
    act(() => {
      for (const o of observers) {
        o.cb([{ borderBoxSize: [{ inlineSize: width, blockSize: height }], contentRect: { width, height } } as never], o as never);
      }
    });
  }
  function Probe() {
    return <span data-testid="probe">{`${useHeight()}|${useScale()}`}</span>;
  }

  it("starts at scale 0 and follows each new window size", () => {
    const original = globalThis.ResizeObserver;
    globalThis.ResizeObserver = FakeResizeObserver as never;
    vi.useFakeTimers();
    try {
      render(<ChakraProvider value={defaultSystem}><DimensionsProvider><Probe /></DimensionsProvider></ChakraProvider>);
      // Measured from the first report on, without waiting for the size hook's attach timer.
      expect(screen.getByTestId("probe").textContent).toBe("0|0");
      report(1920, 1080);
      expect(screen.getByTestId("probe").textContent).toBe("1080|1.08");
      report(3840, 2160);
      expect(screen.getByTestId("probe").textContent).toBe("2160|2.16");
    } finally {
      vi.useRealTimers();
      globalThis.ResizeObserver = original;
    }
  });
});
