import { describe, expect, it } from "vitest";
import { waitFor } from "@testing-library/react";
import { renderAt } from "./testing";
import { SMarkdown } from "./SMarkdown";
import { configure } from "@testing-library/react";

// Lazily loaded libraries can take a while on a busy machine.
configure({ asyncUtilTimeout: 10_000 });

const content = () => document.querySelector<HTMLElement>(".mdxeditor-contenteditable");

describe("SMarkdown", () => {
  it("a tap on a link does nothing and the link draws as the text around it", async () => {
    renderAt(<SMarkdown value="Visit [our site](https://example.invalid/) today" />);
    const link = await waitFor(() => {
      const a = content()?.querySelector("a");
      expect(a).not.toBeNull();
      return a!;
    });
    const tap = new MouseEvent("click", { bubbles: true, cancelable: true });
    link.dispatchEvent(tap);
    expect(tap.defaultPrevented).toBe(true);
    const style = getComputedStyle(link);
    expect(style.pointerEvents).toBe("none");
    expect(style.textDecoration).toContain("none");
  });

  it("sizes body text and headings in design units", async () => {
    renderAt(<SMarkdown bodySize={20} value={"# Big\n\nBody"} />, 3840, 2160);
    await waitFor(() => expect(content()?.querySelector("h1")).not.toBeNull());
    expect(parseFloat(getComputedStyle(content()!.querySelector("h1")!).fontSize)).toBeCloseTo(54 * 2.16, 3);
    expect(parseFloat(getComputedStyle(content()!.querySelector("p")!).fontSize)).toBeCloseTo(20 * 2.16, 3);
  });

  it.each([
    ["scrolls by default", undefined, "auto"],
    ["is cut at its box with noScroll", true, "hidden"],
  ])("%s", async (_name, noScroll, overflow) => {
    const { container } = renderAt(<SMarkdown noScroll={noScroll} value="Text" />);
    await waitFor(() => expect(content()).not.toBeNull());
    expect(getComputedStyle(container.firstElementChild as HTMLElement).overflow).toBe(overflow);
  });
});
