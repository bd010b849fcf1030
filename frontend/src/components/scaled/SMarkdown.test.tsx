import { describe, expect, it } from "vitest";
import { renderAt } from "./testing";
import { SMarkdown, markdownLook } from "./SMarkdown";

const content = () => document.querySelector<HTMLElement>(".mdxeditor-contenteditable");

// The drawn sizes, the weights and the links' look are checked in Chromium with the style sheets
// (tests/browser/markdown-view.test.ts); jsdom knows no custom properties.
describe("SMarkdown", () => {
  it("a tap on a link does nothing", () => {
    renderAt(<SMarkdown value="Visit [our site](https://example.invalid/) today" />);
    const link = content()!.querySelector("a")!;
    const tap = new MouseEvent("click", { bubbles: true, cancelable: true });
    link.dispatchEvent(tap);
    expect(tap.defaultPrevented).toBe(true);
  });

  it.each([
    ["scrolls by default", undefined, "auto"],
    ["is cut at its box with noScroll", true, "hidden"],
  ])("%s", (_name, noScroll, overflow) => {
    const { container } = renderAt(<SMarkdown noScroll={noScroll} value="Text" />);
    expect(content()).not.toBeNull();
    expect(getComputedStyle(container.firstElementChild as HTMLElement).overflow).toBe(overflow);
  });

  it("keeps the caller's box props and style", () => {
    const { container } = renderAt(<SMarkdown value="Text" containerProps={{ "data-layout": "text", style: { opacity: 0.5 } } as never} />);
    const box = container.firstElementChild as HTMLElement;
    expect(box.dataset.layout).toBe("text");
    expect(box.style.opacity).toBe("0.5");
    expect(box.style.getPropertyValue("--smd-size")).not.toBe("");
  });
});

describe("markdownLook", () => {
  it.each([
    ["body 18 at scale 1", 18, 1, { "--smd-size": "18px", "--smd-line": `${18 + 0.4 * 18}px`, "--smd-spacing": `${0.6 * 18}px`, "--smd-h1": "54px", "--smd-h1-line": `${54 + 0.4 * 18}px`, "--smd-h6": "12px" }],
    ["body 20 at scale 2.16", 20, 2.16, { "--smd-size": `${20 * 2.16}px`, "--smd-h1": `${54 * 2.16}px`, "--smd-h2-line": `${(42 + 8) * 2.16}px` }],
    ["before the first measurement (scale 0)", 18, 0, { "--smd-size": "0px", "--smd-h1": "0px" }],
  ])("%s", (_name, bodySize, scale, expected) => {
    const { style } = markdownLook({ bodySize, scale, fontFamily: "Inter" });
    expect(style).toMatchObject({ "--smd-font": "Inter", ...expected });
  });

  it.each([
    ["no weight, no colour", {}, "s-markdown", {}],
    ["a weight", { baseWeight: 600 }, "s-markdown s-markdown-weighted", { "--smd-weight": "600" }],
    ["a colour", { color: "#fff" }, "s-markdown s-markdown-colored", { "--smd-color": "#fff" }],
  ])("%s", (_name, extra, className, style) => {
    const look = markdownLook({ bodySize: 18, scale: 1, fontFamily: "Inter", ...extra });
    expect(look.className).toBe(className);
    expect(look.style).toMatchObject(style);
    if (!("baseWeight" in extra)) expect(look.style).not.toHaveProperty("--smd-weight");
  });
});
