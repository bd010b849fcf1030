import { afterEach, describe, expect, it, vi } from "vitest";
import { render, screen, waitFor } from "@testing-library/react";
import { ChakraProvider } from "@chakra-ui/react";
import { useState, type ReactNode } from "react";
import { system } from "../theme";
import { KitIcon } from "./KitIcon";
import { MakeSvg } from "./MakeSvg";
import { drawingLoaders } from "./table";
import keys from "./kitIconKeys.json";
import { toPascalCase } from "../../utils/helpers";

// Counts renders of the frame every drawing is drawn in.
const frames = vi.hoisted(() => ({ renders: 0 }));
vi.mock("./MakeSvg", async (importOriginal) => {
  const original = await importOriginal<typeof import("./MakeSvg")>();
  const { forwardRef, createElement } = await import("react");
  const Counted = forwardRef<SVGSVGElement, import("./MakeSvg").SvgProps>((props, ref) => {
    frames.renders++;
    return createElement(original.MakeSvg, { ...props, ref });
  });
  return { ...original, MakeSvg: Counted };
});

const wrap = (ui: ReactNode) => render(<ChakraProvider value={system}>{ui}</ChakraProvider>);

afterEach(() => vi.restoreAllMocks());

describe("the drawing table", () => {
  it("lists exactly one loader per illustration key", () => {
    expect(Object.keys(drawingLoaders).sort()).toEqual(keys.map((k) => `${toPascalCase(k)}Icon`).sort());
    expect(keys).toHaveLength(94);
  });
});

describe("MakeSvg", () => {
  it.each([
    ["defaults", {}, { width: "48", height: "48" }],
    ["size", { size: 20 }, { width: "20", height: "20" }],
    ["width over size", { size: 20, width: 80 }, { width: "80", height: "20" }],
    ["height over size", { size: "2em", height: 10 }, { width: "2em", height: "10" }],
  ])("%s", (_, props, attrs) => {
    const { container } = render(<MakeSvg {...props} />);
    const svg = container.querySelector("svg")!;
    expect(svg.getAttribute("width")).toBe(attrs.width);
    expect(svg.getAttribute("height")).toBe(attrs.height);
    expect(svg.getAttribute("viewBox")).toBe("0 0 24 24");
    expect(svg.getAttribute("fill")).toBe("currentColor");
  });

  it("lets a drawing's own props replace the frame's", () => {
    const { container } = render(<MakeSvg viewBox="0 0 10 10" fill="none" />);
    expect(container.querySelector("svg")!.getAttribute("viewBox")).toBe("0 0 10 10");
    expect(container.querySelector("svg")!.getAttribute("fill")).toBe("none");
  });
});

describe("KitIcon", () => {
  const drawnPaths = async (type: string) => {
    const view = wrap(<div data-testid="host"><KitIcon type={type} /></div>);
    const host = screen.getByTestId("host");
    // The placeholder is transparent; the drawing is not.
    await waitFor(() => expect(host.querySelector("svg")!.getAttribute("color")).not.toBe("transparent"));
    const html = host.innerHTML;
    view.unmount();
    return html;
  };

  it.each([
    ["stack", "Stack"],
    ["badge-2", "badge2"],
  ])("%s and %s draw the same", async (a, b) => {
    expect(await drawnPaths(a)).toBe(await drawnPaths(b));
  });

  it("draws with the caller's size, colour and sides", async () => {
    wrap(<KitIcon data-testid="icon" type="stack" size={30} width={80} color="black" />);
    await waitFor(() => expect(screen.getByTestId("icon").getAttribute("color")).toBe("black"));
    const svg = screen.getByTestId("icon");
    expect(svg.getAttribute("width")).toBe("80");
    expect(svg.getAttribute("height")).toBe("30");
    expect(svg.getAttribute("stroke-width")).toBe("1.5");
  });

  it("shows an invisible placeholder of the requested size, then the failure mark for an unknown key", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    // A key no other test asks for: the page tries each drawing once, and one that failed before
    // fails at once, without a placeholder.
    wrap(<div data-testid="host"><KitIcon type="no-drawing-by-this-name" size={64} /></div>);
    const host = screen.getByTestId("host");
    const placeholder = host.querySelector("svg")!;
    expect(placeholder.getAttribute("color")).toBe("transparent");
    expect(placeholder.getAttribute("width")).toBe("64");
    await waitFor(() => expect(host.textContent).toBe("priority_high"));
    expect(host.querySelector(".material-symbols-outlined")).not.toBeNull();
    expect(error.mock.calls.filter((c) => c[0] === "Error loading KitIcon component")).toHaveLength(1);
  });

  it("stays failed after its key changes to a valid one", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    function Switch() {
      const [type, setType] = useState("no-such-drawing");
      return (
        <div data-testid="host">
          <button onClick={() => setType("stack")}>fix</button>
          <KitIcon type={type} />
        </div>
      );
    }
    wrap(<Switch />);
    await waitFor(() => expect(screen.getByTestId("host").textContent).toContain("priority_high"));
    screen.getByText("fix").click();
    await new Promise((r) => setTimeout(r, 50));
    expect(screen.getByTestId("host").textContent).toContain("priority_high");
    expect(screen.getByTestId("host").querySelector("svg")).toBeNull();
  });

  it.each([
    ["a missing key", undefined],
    ["a key that is not text", 5],
  ])("fails softly on %s", async (_, type) => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    wrap(<div data-testid="host"><KitIcon type={type as unknown as string} /></div>);
    await waitFor(() => expect(screen.getByTestId("host").textContent).toBe("priority_high"));
  });

  it("does not re-render when a parent re-renders with equal props", async () => {
    function Parent() {
      const [n, setN] = useState(0);
      return (
        <>
          <button onClick={() => setN(n + 1)}>{`again ${n}`}</button>
          <span data-testid="host"><KitIcon type="agriculture" size={24} /></span>
        </>
      );
    }
    wrap(<Parent />);
    await waitFor(() => expect(screen.getByTestId("host").querySelector("svg")!.getAttribute("color")).toBeNull());
    const before = frames.renders;
    expect(before).toBeGreaterThan(0);
    screen.getByText("again 0").click();
    await waitFor(() => screen.getByText("again 1"));
    expect(frames.renders).toBe(before);
  });
});
