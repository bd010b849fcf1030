import { describe, expect, it } from "vitest";
import { render } from "@testing-library/react";
import { ChakraProvider } from "@chakra-ui/react";
import type { ReactNode } from "react";
import { system } from "../theme";
import * as icons from "./index";
import { LeaveIcon, UserGroup, UserGroupIcon, XMarkIcon, Squares2StackIcon } from "./index";

const wrap = (ui: ReactNode) => render(<ChakraProvider value={system}>{ui}</ChakraProvider>);
const svgOf = (ui: ReactNode) => wrap(ui).container.querySelector("svg")!;

describe("interface icons", () => {
  it.each([
    ["no size", {}, "24px"],
    ["size sm", { size: "sm" }, "18px"],
    ["size lg", { size: "lg" }, "32px"],
    ["fontSize 40 over size sm", { size: "sm", fontSize: 40 }, "40px"],
    ["a CSS length", { size: "3em" }, "3em"],
  ])("%s gives %s", (_, props, px) => {
    const svg = svgOf(<XMarkIcon {...(props as object)} />);
    const style = getComputedStyle(svg);
    expect(style.width).toBe(px);
    expect(style.height).toBe(px);
  });

  it("draws the outline set for type outline", () => {
    const solid = svgOf(<XMarkIcon />).innerHTML;
    const outline = svgOf(<XMarkIcon type="outline" />);
    expect(outline.innerHTML).not.toBe(solid);
    expect(outline.getAttribute("stroke")).toBe("currentColor");
  });

  it("ignores type on a kit drawing", () => {
    expect(svgOf(<LeaveIcon type="outline" />).innerHTML).toBe(svgOf(<LeaveIcon />).innerHTML);
  });

  it("forwards the ref to the svg element and passes other props on", () => {
    let el: SVGSVGElement | null = null;
    const svg = svgOf(<XMarkIcon ref={(e) => { el = e; }} data-testid="x" color="red" />);
    expect(el).toBe(svg);
    expect(svg.getAttribute("data-testid")).toBe("x");
  });

  it.each([
    ["plain CSS values", { color: "#FFFFFFBB", position: "absolute", top: "8px", zIndex: 1 }, true],
    ["a colour token", { color: "fg.muted" }, false],
    ["a condition", { _hover: { opacity: 0.5 } }, false],
  ])("with %s draws as the library icon does, hidden from assistive technology", (_, props, plain) => {
    const svg = svgOf(<XMarkIcon size="sm" {...(props as object)} />);
    expect(svg.classList.contains("chakra-icon")).toBe(true);
    expect(svg.getAttribute("aria-hidden")).toBe("true");
    expect(getComputedStyle(svg).width).toBe("18px");
    // Only what the design system must resolve goes through its runtime style sheets.
    expect([...svg.classList].some((name) => name.startsWith("css-"))).toBe(!plain);
  });

  it("exports the 99 interface icons, the 9 kit drawings and the user-group alias", () => {
    const components = Object.keys(icons).filter((n) => /^[A-Z].*Icon$/.test(n) && n !== "HeroIcon");
    expect(components).toHaveLength(108);
    expect(UserGroup).toBe(UserGroupIcon);
    expect(svgOf(<Squares2StackIcon />).querySelector("path")).not.toBeNull();
  });
});
