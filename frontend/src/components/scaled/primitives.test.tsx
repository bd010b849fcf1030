import { beforeAll, describe, expect, it, vi } from "vitest";
import { fireEvent, screen, within } from "@testing-library/react";
import { renderAt } from "./testing";
import { SView } from "./SView";
import { SButton } from "./SButton";
import { SIcon } from "./SIcon";
import { SDivider } from "./SDivider";
import { SDialog } from "./SDialog";
import { SCarousel } from "./SCarousel";
import { GlassPanel, glassPanelStyle } from "./GlassPanel";
import { SText } from "./SText";
import { makeScaledMedia, toMediaProps } from "./SMedia";

// jsdom has no media queries or intersection observer; the carousel library asks for both.
beforeAll(() => {
  window.matchMedia ??= ((query: string) => ({
    matches: false, media: query, onchange: null, addListener() {}, removeListener() {},
    addEventListener() {}, removeEventListener() {}, dispatchEvent: () => false,
  })) as never;
  globalThis.ResizeObserver ??= class { observe() {} unobserve() {} disconnect() {} } as never;
  globalThis.IntersectionObserver ??= class { observe() {} unobserve() {} disconnect() {} takeRecords() { return []; } } as never;
});

const WINDOWS = [
  [1920, 1080, 1.08],
  [3840, 2160, 2.16],
  [1366, 1024, 1.024],
  [1280, 1024, 0.9595313],
  [1024, 768, 0.7676281],
  [1080, 1920, 0.8096045],
] as const;

const pxOf = (v: string) => parseFloat(v);

describe("SView", () => {
  it.each(WINDOWS)("at %dx%d converts design units", (width, height, scale) => {
    renderAt(<SView data-testid="v" h={100} w="100%" p={0} gap={10} borderRadius={0} fontSize={20} />, width, height);
    const style = getComputedStyle(screen.getByTestId("v"));
    expect(pxOf(style.height)).toBeCloseTo(100 * scale, 3);
    expect(style.width).toBe("100%");
    expect(style.padding).toBe("0px");
    expect(pxOf(style.gap)).toBeCloseTo(10 * scale, 3);
    expect(pxOf(style.fontSize)).toBeCloseTo(20 * scale, 3);
    expect(style.flexDirection).toBe("column");
    expect(style.position).toBe("relative");
  });

  it("lets the caller change the direction and carries 16 units of font size by default", () => {
    renderAt(<SView data-testid="v" direction="row" />);
    const style = getComputedStyle(screen.getByTestId("v"));
    expect(style.flexDirection).toBe("row");
    expect(pxOf(style.fontSize)).toBeCloseTo(17.28, 3);
  });
});

describe("SButton", () => {
  it("draws its defaults in design units and its icons at the font size", () => {
    const Icon = vi.fn((p: { height?: number; width?: number }) => <svg data-testid="icon" height={p.height} width={p.width} />);
    renderAt(<SButton LeftIcon={Icon}>Go</SButton>);
    const button = screen.getByRole("button", { name: "Go" });
    const style = getComputedStyle(button);
    expect(pxOf(style.height)).toBeCloseTo(43.2, 3);
    expect(pxOf(style.borderRadius)).toBeCloseTo(14.04, 3);
    expect(pxOf(style.fontSize)).toBeCloseTo(17.28, 3);
    expect(Icon.mock.calls[0][0]).toMatchObject({ height: 17.28, width: 17.28 });
  });
});

describe("SIcon", () => {
  it.each([
    ["close", 25, 27],
    ["info", 20, 21.6],
    ["leave", 16, 17.28],
  ])("draws %s at its scaled size", (value, fontSize, expected) => {
    const { container } = renderAt(<SIcon value={value} fontSize={fontSize} />);
    const svg = container.querySelector("svg")!;
    expect(svg).not.toBeNull();
    expect(pxOf(getComputedStyle(svg).width)).toBeCloseTo(expected, 3);
  });

  it("draws nothing for a name outside its table", () => {
    const { container } = renderAt(<SIcon value="no-such-icon" />);
    expect(container.querySelector("svg")).toBeNull();
  });

  it("draws info in its outline form and the others solid", () => {
    const { container: info } = renderAt(<SIcon value="info" />);
    const { container: eye } = renderAt(<SIcon value="eye" />);
    expect(info.querySelector("svg")!.getAttribute("stroke")).toBe("currentColor");
    expect(eye.querySelector("svg")!.getAttribute("fill")).toBe("currentColor");
  });
});

describe("SDivider", () => {
  it.each([[false, "borderTopWidth"], [true, "borderLeftWidth"]] as const)(
    "vertical=%s stays one pixel thick at scale 2.16",
    (vertical, side) => {
      renderAt(<SDivider data-testid="d" vertical={vertical} />, 3840, 2160);
      expect(getComputedStyle(screen.getByTestId("d"))[side]).toBe("1px");
    },
  );
});

describe("SDialog", () => {
  it("without a title shows no title bar", () => {
    renderAt(<SDialog open onClose={() => {}}><span>Body</span></SDialog>);
    expect(screen.getByText("Body")).toBeInTheDocument();
    expect(document.querySelector("[data-part=title-bar]")).toBeNull();
  });

  it("with a text title puts the bar below the content and its close icon calls onClose", () => {
    const onClose = vi.fn();
    renderAt(<SDialog open onClose={onClose} title="Details" p={50}><span>Body</span></SDialog>);
    const bar = document.querySelector<HTMLElement>("[data-part=title-bar]")!;
    expect(within(bar).getByText("Details")).toBeInTheDocument();
    const body = screen.getByText("Body");
    expect(body.compareDocumentPosition(bar) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
    expect(pxOf(getComputedStyle(body.parentElement!).padding)).toBeCloseTo(54, 3);
    fireEvent.click(bar.querySelector("[data-icon=close]")!);
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});

describe("SCarousel", () => {
  const dots = () => Array.from(document.querySelectorAll<HTMLElement>("[data-part=carousel-dot]"));
  const side = (s: string) => document.querySelector<HTMLElement>(`[data-part=carousel-${s}]`)!;

  it("with one slide shows both side buttons disabled and one dot", () => {
    renderAt(<SCarousel><div>Only</div></SCarousel>);
    expect(dots()).toHaveLength(1);
    expect(side("left")).toHaveAttribute("aria-disabled", "true");
    expect(side("right")).toHaveAttribute("aria-disabled", "true");
    expect(getComputedStyle(side("left")).cursor).toBe("not-allowed");
  });

  it("with three slides starts on the first: left disabled, right enabled, first dot current", () => {
    renderAt(<SCarousel><div>A</div><div>B</div><div>C</div></SCarousel>);
    expect(dots()).toHaveLength(3);
    expect(dots()[0]).toHaveAttribute("aria-current", "true");
    expect(side("left")).toHaveAttribute("aria-disabled", "true");
    expect(side("right")).toHaveAttribute("aria-disabled", "false");
    expect(getComputedStyle(side("right")).cursor).toBe("pointer");
    expect(getComputedStyle(document.querySelector("[data-part=carousel-overlay]")!).pointerEvents).toBe("none");
  });
});

describe("GlassPanel", () => {
  it("draws its ring from the border props and never a real border", () => {
    const style = glassPanelStyle(2, { borderRadius: 10, borderWidth: 3, borderColor: "red" });
    expect(style.borderRadius).toBe(10);
    expect(style._before).toMatchObject({ padding: "6px", borderRadius: "20px", background: "red", zIndex: -1, maskComposite: "exclude" });
    renderAt(<GlassPanel data-testid="g" borderColor="red" borderWidth={3} />);
    const panel = getComputedStyle(screen.getByTestId("g"));
    expect(panel.borderTopStyle === "" || panel.borderTopStyle === "none" || panel.borderTopWidth === "0px").toBe(true);
    expect(pxOf(panel.borderRadius)).toBeCloseTo(36 * 1.08, 3);
  });

  it("defaults to 36-unit corners, a 1-unit gradient ring", () => {
    const style = glassPanelStyle(1);
    expect(style._before).toMatchObject({ padding: "1px", borderRadius: "36px" });
    expect(String(style._before.background)).toContain("linear-gradient(175deg");
  });
});

describe("SText", () => {
  it("draws in the theme's font at the scaled size with line height 1.1", () => {
    renderAt(<SText fontSize={25}>{["Hello", "visitor"]}</SText>);
    const el = screen.getByText("Hello visitor");
    const style = getComputedStyle(el);
    expect(pxOf(style.fontSize)).toBeCloseTo(27, 3);
    expect(style.fontFamily).toContain("Inter");
    expect(style.lineHeight).toBe("1.1");
  });
});

describe("scaled media", () => {
  it.each([
    ["image passes the sizes and the other converted props", "image", { height: "108px", width: "100%", fontSize: "17.28px", p: "10.8px" }],
    ["pdf passes only the sizes", "pdf", { height: "108px", width: "100%" }],
    ["video passes only the sizes, as text", "video", { height: "108px", width: "100%" }],
  ] as const)("%s", (_name, kind, expected) => {
    const Media = vi.fn((_p: { mediaId: string; height?: string | number; width?: string | number }) => null);
    const Scaled = makeScaledMedia(Media, kind);
    renderAt(<Scaled mediaId="m1" h={100} w="100%" p={10} />);
    const props = Media.mock.calls[0][0] as Record<string, unknown>;
    expect(props.mediaId).toBe("m1");
    for (const [k, v] of Object.entries(expected)) expect(pxOf(String(props[k])) || props[k]).toBeCloseTo?.(pxOf(v) || 0, 3);
    expect(Object.keys(props).sort()).toEqual(["mediaId", ...Object.keys(expected)].sort());
  });

  it("passes no size a caller did not give", () => {
    expect(toMediaProps("video", { fontSize: "16px" })).toEqual({});
  });
});
