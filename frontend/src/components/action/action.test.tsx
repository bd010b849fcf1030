import { fireEvent, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { renderAt } from "@/src/components/scaled/testing";
import { ActionButtons } from "./ActionButtons";
import { AnimatedCheckmark, getCheckmarkTimings } from "./AnimatedCheckmark";

describe("ActionButtons", () => {
  it("offers Back only with onBack, keeps Next on the right, and lays nextProps over Next", () => {
    const onNext = vi.fn();
    const { container, rerender } = renderAt(<ActionButtons onNext={onNext} nextProps={{ disabled: true }} />);
    expect(screen.queryByRole("button", { name: /Back/ })).toBeNull();
    expect(container.querySelector("[data-part=back-placeholder]")).not.toBeNull();
    const next = screen.getByRole("button", { name: /Next/ });
    expect(next).toBeDisabled();
    fireEvent.click(next);
    expect(onNext).not.toHaveBeenCalled();

    const onBack = vi.fn();
    rerender(<ActionButtons onBack={onBack} onNext={onNext} />);
    fireEvent.click(screen.getByRole("button", { name: /Back/ }));
    fireEvent.click(screen.getByRole("button", { name: /Next/ }));
    expect(onBack).toHaveBeenCalledTimes(1);
    expect(onNext).toHaveBeenCalledTimes(1);
  });
});

describe("AnimatedCheckmark", () => {
  it.each([
    [500, 183, 317],
    [250, 91, 159],
    [0, 0, 0],
  ])("shares %i ms between the strokes by their lengths", (duration, short, long) => {
    const timings = getCheckmarkTimings(duration);
    expect(Math.round(timings.short)).toBe(short);
    expect(Math.round(timings.long)).toBe(long);
  });

  it("draws size × scale pixels square on a 24 × 24 canvas", () => {
    // 1080 high and wide enough: usable height 1080, scale 1.08.
    const { container } = renderAt(<AnimatedCheckmark checked size={200} stroke="red" />);
    const svg = container.querySelector("svg")!;
    expect(svg.getAttribute("width")).toBe(String(200 * 1.08));
    expect(svg.getAttribute("viewBox")).toBe("0 0 24 24");
    expect(svg.getAttribute("stroke")).toBe("red");
    expect(svg.querySelectorAll("path")).toHaveLength(2);
  });
});
