import { afterEach, describe, expect, it, vi } from "vitest";
import { act, render, screen } from "@testing-library/react";
import { ChakraProvider } from "@chakra-ui/react";
import { createRef, type ReactNode } from "react";
import { system } from "../theme";
import { Button, Icon, IconButton, Text, Tooltip, fromSize, isTruncated, Divider, Box, Flex } from "./index";

const wrap = (ui: ReactNode) => render(<ChakraProvider value={system}>{ui}</ChakraProvider>);

afterEach(() => vi.unstubAllGlobals());

describe("fromSize", () => {
  it.each([
    ["sm", "18px"],
    ["md", "24px"],
    ["lg", "32px"],
    ["xl", "xl"],
    [40, 40],
    ["3em", "3em"],
    [undefined, undefined],
  ])("%s → %s", (size, out) => {
    expect(fromSize(size)).toBe(out);
  });
});

describe("Icon", () => {
  it.each([
    ["no size", {}, "24px"],
    ["size lg", { size: "lg" }, "32px"],
    ["fontSize over size", { size: "sm", fontSize: 40 }, "40px"],
  ])("%s is %s", (_, props, px) => {
    wrap(<Icon data-testid="i" {...(props as object)}>close</Icon>);
    const el = screen.getByTestId("i");
    expect(el.tagName).toBe("SPAN");
    expect(el).toHaveClass("material-symbols-outlined");
    expect(el.style.fontSize).toBe(px);
    expect(el.textContent).toBe("close");
  });
});

describe("Tooltip", () => {
  it("with disabled renders its children alone", () => {
    const { container } = wrap(
      <div data-testid="host">
        <Tooltip content="tip" disabled>
          <span>child</span>
        </Tooltip>
      </div>,
    );
    expect(screen.getByTestId("host").innerHTML).toBe("<span>child</span>");
    expect(container.ownerDocument.body.textContent).not.toContain("tip");
  });
});

describe("Text", () => {
  class CountingObserver {
    static made = 0;
    static last: CountingObserver | undefined;
    constructor(public cb: () => void) {
      CountingObserver.made++;
      CountingObserver.last = this;
    }
    observe() {}
    disconnect() {}
    unobserve() {}
  }

  it("without truncate or lineClamp never measures itself", () => {
    CountingObserver.made = 0;
    vi.stubGlobal("ResizeObserver", CountingObserver);
    const ref = createRef<HTMLParagraphElement>();
    wrap(<Text ref={ref}>plain</Text>);
    expect(CountingObserver.made).toBe(0);
    expect(ref.current?.textContent).toBe("plain");
  });

  it("with lineClamp attaches a tooltip only while cut, and keeps its ref", () => {
    CountingObserver.made = 0;
    vi.stubGlobal("ResizeObserver", CountingObserver);
    const ref = createRef<HTMLParagraphElement>();
    wrap(
      <Box>
        <Text ref={ref} lineClamp={1} data-testid="t">
          long text
        </Text>
      </Box>,
    );
    const el = screen.getByTestId("t");
    expect(ref.current).toBe(el);
    expect(CountingObserver.made).toBe(1);
    // jsdom lays nothing out: the text fits.
    expect(el.getAttribute("data-state")).toBeNull();
    // The parent shrinks: from now on every text element here is wider inside than outside.
    const proto = Element.prototype;
    const saved = Object.getOwnPropertyDescriptor(proto, "scrollWidth")!;
    Object.defineProperty(proto, "scrollWidth", { configurable: true, get: () => 300 });
    try {
      act(() => CountingObserver.last!.cb());
    } finally {
      Object.defineProperty(proto, "scrollWidth", saved);
    }
    // Now it is the trigger of a tooltip (the trigger carries the tooltip's state).
    const cut = screen.getByTestId("t");
    expect(cut.getAttribute("data-state")).toBe("closed");
    expect(ref.current).toBe(cut);
  });

  it("measures itself first when the page has laid it out, then after every change of its text", () => {
    vi.stubGlobal("ResizeObserver", CountingObserver);
    const proto = Element.prototype;
    const saved = Object.getOwnPropertyDescriptor(proto, "scrollWidth")!;
    let cutWidth = false;
    Object.defineProperty(proto, "scrollWidth", { configurable: true, get: () => (cutWidth ? 300 : 0) });
    try {
      const text = (words: string) => <Box><Text lineClamp={1} data-testid="t">{words}</Text></Box>;
      cutWidth = true;
      const view = wrap(text("long text"));
      // Not measured while the commit draws it.
      expect(screen.getByTestId("t").getAttribute("data-state")).toBeNull();
      act(() => CountingObserver.last!.cb());
      expect(screen.getByTestId("t").getAttribute("data-state")).toBe("closed");
      // A new text is measured with it, the observer silent.
      cutWidth = false;
      view.rerender(<ChakraProvider value={system}>{text("short")}</ChakraProvider>);
      expect(screen.getByTestId("t").getAttribute("data-state")).toBeNull();
    } finally {
      Object.defineProperty(proto, "scrollWidth", saved);
    }
  });

  it.each([
    ["wider", { scrollWidth: 11, clientWidth: 10, scrollHeight: 5, clientHeight: 5 }, true],
    ["taller", { scrollWidth: 10, clientWidth: 10, scrollHeight: 6, clientHeight: 5 }, true],
    ["fitting", { scrollWidth: 10, clientWidth: 10, scrollHeight: 5, clientHeight: 5 }, false],
  ])("counts a %s text as cut: %s", (_, box, cut) => {
    expect(isTruncated(box)).toBe(cut);
  });
});

describe("Button", () => {
  it("passes the caller's props on and shows the label only with children", () => {
    const onClick = vi.fn();
    const ref = createRef<HTMLButtonElement>();
    wrap(
      <>
        <Button ref={ref} onClick={onClick} data-testid="b" leftIcon={<i data-testid="l" />} rightIcon={<i data-testid="r" />}>
          Go
        </Button>
        <Button data-testid="empty" disabled />
      </>,
    );
    const b = screen.getByTestId("b");
    b.click();
    expect(onClick).toHaveBeenCalledTimes(1);
    expect(ref.current).toBe(b);
    expect([...b.children].map((c) => c.getAttribute("data-testid") ?? c.className.split(" ")[0])).toEqual(["l", "kit-button-label", "r"]);
    const empty = screen.getByTestId("empty");
    expect(empty).toBeDisabled();
    expect(empty.querySelector(".kit-button-label")).toBeNull();
  });

  it("IconButton needs a label and holds its icon", () => {
    wrap(<IconButton aria-label="Close" icon={<Icon>close</Icon>} />);
    const b = screen.getByRole("button", { name: "Close" });
    expect(b.textContent).toBe("close");
  });
});

describe("Divider", () => {
  it.each([
    [undefined, "horizontal"],
    ["vertical", "vertical"],
  ])("orientation %s draws a %s rule", (orientation, out) => {
    wrap(<Divider data-testid="d" orientation={orientation as "vertical" | undefined} />);
    expect(screen.getByTestId("d").getAttribute("aria-orientation") ?? screen.getByTestId("d").getAttribute("data-orientation")).toBe(out);
  });
});

describe("Box and Flex", () => {
  // The design system writes its styles as generated class names; a plain box has none.
  const designSystemClass = (el: HTMLElement) => [...el.classList].some((name) => name.startsWith("css-"));

  it.each<[string, ReactNode, Partial<CSSStyleDeclaration> | null]>([
    ["a box of plain values", <Box data-testid="b" h="40px" flexShrink={0} bg="rgba(255, 255, 255, 0.10)" />,
      { height: "40px", flexShrink: "0", background: "rgba(255, 255, 255, 0.1)" }],
    ["a flex of plain values is a flex box", <Flex data-testid="b" direction="column" gap="16px" />,
      { display: "flex", flexDirection: "column", gap: "16px" }],
    ["a box with a spacing token", <Box data-testid="b" p={4} />, null],
    ["a box with a radius token", <Box data-testid="b" borderRadius="sm" />, null],
    ["a flex with a condition", <Flex data-testid="b" _hover={{ opacity: 0.5 }} />, null],
    ["a box drawn as another element", <Box data-testid="b" as="section" h="1px" />, null],
  ])("%s", (_name, ui, style) => {
    wrap(ui);
    const el = screen.getByTestId("b");
    if (style === null) {
      expect(designSystemClass(el)).toBe(true);
      return;
    }
    expect(el.tagName).toBe("DIV");
    expect(designSystemClass(el)).toBe(false);
    for (const [name, value] of Object.entries(style)) expect(el.style[name as never]).toBe(value);
  });

  it("a plain box keeps its ref, handlers and children", () => {
    const ref = createRef<HTMLDivElement>();
    const onClick = vi.fn();
    wrap(<Flex ref={ref} onClick={onClick} gap="4px" aria-label="row"><span>child</span></Flex>);
    const el = screen.getByLabelText("row");
    expect(ref.current).toBe(el);
    el.click();
    expect(onClick).toHaveBeenCalledTimes(1);
    expect(el.innerHTML).toBe("<span>child</span>");
  });
});
