import { act, fireEvent, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ReactNode } from "react";
import { DimensionsContext } from "@/src/components/providers/DimensionsProvider";
import { renderSession, type SessionConfig } from "@/src/components/providers/session.fixture";
import { Content } from "@/src/components/content/Content";
import type { View } from "@/src/components/content/screenTable";
import { layoutStep, makeDocs, makeGroup, makeMedia, makeValue, ml, node, traitStep } from "@/src/utils/traits.fixture";
import { resetBlurredCopies } from "@/src/utils/blurredCopies";
import { TraitSelectionView } from "./TraitSelectionView";

// Counts the drawings of each question's answers (the grid draws whenever its question content does).
const gridRenders = vi.hoisted(() => new Map<string, number>());
vi.mock("./TraitGridSelector", async (importOriginal) => {
  const actual = await importOriginal<typeof import("./TraitGridSelector")>();
  return {
    ...actual,
    TraitGridSelector: (props: Parameters<typeof actual.TraitGridSelector>[0]) => {
      const title = props.group.title?.en ?? "";
      gridRenders.set(title, (gridRenders.get(title) ?? 0) + 1);
      return actual.TraitGridSelector(props);
    },
  };
});

const role = makeGroup("Role", ["Student", "Teacher"]);
const colour = makeGroup("Colour", [
  makeValue("Red", { media: "m-red", description: ml("Warm **and** bright") }),
  makeValue("Blue", { media: "m-blue" }),
], { control: "background", learnMore: true });
const country = makeGroup("Country", ["Austria", "Brazil", "Denmark", "Dominica"], {
  displayType: "list", alphaScroll: true, showFrequentSelections: true,
});
const docs = makeDocs({
  groups: { 1: role, 2: colour, 3: country },
  routing: node(traitStep(1), node(traitStep(2), node(traitStep(3), node(layoutStep(1))))),
  layoutMap: { 1: {} },
  media: [makeMedia("m-red"), makeMedia("m-blue")],
});

function Sized({ children }: { children: ReactNode }) {
  return <DimensionsContext.Provider value={{ dimensions: { width: 1920, height: 1080 } }}>{children}</DimensionsContext.Provider>;
}

function mount(config: SessionConfig = {}, ui: ReactNode = <TraitSelectionView />, start = true) {
  const rendered = renderSession({ templateDocs: docs, ...config }, { children: <Sized>{ui}</Sized> });
  if (start) act(() => rendered.probe.session.startSession());
  return rendered;
}

const panelOf = (title: string) => screen.getAllByText(title, { selector: "p" })
  .map((el) => el.closest("[data-key]") as HTMLElement | null)
  .find((panel) => !!panel)!;
const positionOf = (title: string) => panelOf(title).parentElement!.getAttribute("data-position");
const button = (name: string) => screen.getByRole("button", { name });
const tapValue = (question: string, value: string) =>
  fireEvent.click(within(panelOf(question)).getByText(value).closest("[role=button],[role=option]")!);
const tick = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

beforeEach(() => {
  vi.useFakeTimers();
  gridRenders.clear();
});
afterEach(() => vi.useRealTimers());

describe("question screen", () => {
  it("walks Next and Back through the questions to the done panel, its checkmark and the result screen", async () => {
    const views: View[] = [
      { screen: "trait-selection", Component: TraitSelectionView, keepMounted: true },
      { screen: "result", Component: () => <p>the result</p>, keepMounted: false },
    ];
    // As in the kiosk: the attract screen first, then a tap starts the session.
    const { probe } = mount({}, <Content views={views} />, false);
    act(() => probe.session.updateStatus("screensaver"));
    await tick(600);
    act(() => probe.session.startSession());
    await tick(600);
    expect(positionOf("Role")).toBe("current");
    expect(positionOf("Colour")).toBe("pending");
    expect(button("Next")).toBeDisabled();
    expect(screen.queryByRole("button", { name: "Back" })).toBeNull();

    tapValue("Role", "Teacher");
    fireEvent.click(button("Next"));
    expect(positionOf("Role")).toBe("complete");
    expect(positionOf("Colour")).toBe("current");
    fireEvent.click(button("Back"));
    expect(positionOf("Role")).toBe("current");
    expect(within(panelOf("Role")).getByText("Teacher").closest("[role=button]")).toHaveAttribute("aria-pressed", "true");

    fireEvent.click(button("Next"));
    tapValue("Colour", "Blue");
    fireEvent.click(button("Next"));
    tapValue("Country", "Brazil");
    fireEvent.click(button("Next"));
    expect(probe.session.routeSteps.at(-1)).toEqual(layoutStep(1));

    const done = document.querySelector("[data-part=done-panel]")!.closest("[data-position]")!;
    expect(done).toHaveAttribute("data-position", "current");
    expect(positionOf("Country")).toBe("complete");

    const check = () => document.querySelector("[data-part=done] svg")!.getAttribute("data-checked");
    await tick(399);
    expect(check()).toBe("false");
    await tick(1);
    expect(check()).toBe("true");
    expect(screen.queryByText("the result")).toBeNull();
    await tick(1300 - 400);
    expect(screen.getByText("the result")).toBeInTheDocument();
  });

  it("a tap redraws only the question whose answers changed", async () => {
    mount();
    await tick(0);
    gridRenders.clear();
    tapValue("Role", "Student");
    expect(gridRenders.get("Role")).toBe(1);
    expect(gridRenders.get("Colour") ?? 0).toBe(0);
    // The same answer again (single choice keeps it): nothing to redraw.
    tapValue("Role", "Student");
    expect(gridRenders.get("Role")).toBe(1);
  });

  it.each([
    { step: "Next", take: () => fireEvent.click(button("Next")), moved: "Colour" },
    { step: "Back", take: () => fireEvent.click(button("Back")), moved: "Role", before: () => fireEvent.click(button("Next")) },
  ])("$step slides the panels without drawing any question's answers again", async ({ take, moved, before }) => {
    mount();
    await tick(0);
    tapValue("Role", "Student");
    before?.();
    await tick(1000);
    gridRenders.clear();
    take();
    await tick(1000);
    expect(positionOf(moved)).toBe("current");
    expect(Object.fromEntries(gridRenders)).toEqual({});
  });

  it("a background value fades in at once over the one before; the one before goes 400 ms later", async () => {
    const { probe } = mount();
    act(() => probe.session.updateRouteSteps([traitStep(1), traitStep(2)]));
    const role = (media: string) => document.querySelector(`[data-media=${media}]`)!.getAttribute("data-role");
    expect([role("default"), role("m-red"), role("m-blue")]).toEqual(["active", "hidden", "hidden"]);

    tapValue("Colour", "Red");
    expect([role("default"), role("m-red")]).toEqual(["last", "active"]);
    await tick(400);
    expect([role("default"), role("m-red")]).toEqual(["hidden", "active"]);

    tapValue("Colour", "Blue");
    expect([role("m-red"), role("m-blue")]).toEqual(["last", "active"]);
    await tick(399);
    expect(role("m-red")).toBe("last");
    await tick(1);
    expect(role("m-red")).toBe("hidden");
  });

  it("every glass panel's blurred copy draws the screen's layers with the same roles, through a change of background", async () => {
    // jsdom lays nothing out; the copies are placed from the offset chain, here each box's parent.
    const offsetParent = Object.getOwnPropertyDescriptor(HTMLElement.prototype, "offsetParent")!;
    Object.defineProperty(HTMLElement.prototype, "offsetParent", { configurable: true, get() { return this.parentElement; } });
    try {
      const { probe } = mount();
      act(() => probe.session.updateRouteSteps([traitStep(1), traitStep(2)]));
      await tick(0);
      const layersOf = (root: ParentNode) =>
        [...root.querySelectorAll<HTMLElement>("[data-media]")].map((layer) => `${layer.dataset.media}:${layer.dataset.role}:${layer.style.opacity}`);
      const screenLayers = () => layersOf(document.querySelector("[data-part=trait-selection]")!).slice(0, 3);
      const copies = () => [...document.querySelectorAll("[data-part=glass-backdrop]")];
      const expectCopiesToFollow = () => {
        // One copy in each question panel, the drop-down panel, the done panel and the progress panel.
        expect(copies().length).toBe(3 + 1 + 1 + 1);
        for (const copy of copies()) expect(layersOf(copy)).toEqual(screenLayers());
      };
      expectCopiesToFollow();
      expect(screenLayers()).toEqual(["default:active:1", "m-red:hidden:0", "m-blue:hidden:0"]);

      tapValue("Colour", "Red");
      expectCopiesToFollow();
      expect(screenLayers()).toEqual(["default:last:1", "m-red:active:1", "m-blue:hidden:0"]);
      await tick(400);
      expectCopiesToFollow();
      expect(screenLayers()).toEqual(["default:hidden:0", "m-red:active:1", "m-blue:hidden:0"]);
      // The copies fade as the screen's layers do.
      const fades = copies().flatMap((copy) => [...copy.querySelectorAll<HTMLElement>("[data-media]")].map((layer) => layer.style.transition));
      expect(new Set(fades)).toEqual(new Set(["opacity 400ms"]));
    } finally {
      Object.defineProperty(HTMLElement.prototype, "offsetParent", offsetParent);
    }
  });

  it.each([
    ["every picture can be read: the copies show them blurred once, unfiltered", "none", true],
    ["a picture cannot be read: every copy keeps blurring the pictures itself", "m-blue", false],
  ])("glass copies, %s", async (_, broken, preBlurred) => {
    // jsdom lays nothing out nor draws: the boxes get a size and the offset chain, pictures load
    // (but the broken one) and a canvas hands back pixels.
    const restore: (() => void)[] = [];
    const stub = (target: object, key: string, descriptor: PropertyDescriptor) => {
      const before = Object.getOwnPropertyDescriptor(target, key);
      Object.defineProperty(target, key, { configurable: true, ...descriptor });
      restore.push(() => (before ? Object.defineProperty(target, key, before) : delete (target as Record<string, unknown>)[key]));
    };
    stub(HTMLElement.prototype, "offsetParent", { get(this: HTMLElement) { return this.parentElement; } });
    stub(HTMLElement.prototype, "clientWidth", { get() { return 1920; } });
    stub(HTMLElement.prototype, "clientHeight", { get() { return 1080; } });
    class LoadingImage {
      naturalWidth = 4;
      naturalHeight = 3;
      crossOrigin = "";
      decoding = "";
      onload: (() => void) | null = null;
      onerror: (() => void) | null = null;
      set src(url: string) {
        setTimeout(() => (url.includes(broken) ? this.onerror?.() : this.onload?.()), 0);
      }
    }
    stub(globalThis, "Image", { value: LoadingImage, writable: true });
    const drawn: { width: number; height: number }[] = [];
    stub(HTMLCanvasElement.prototype, "getContext", {
      value(this: HTMLCanvasElement) {
        drawn.push({ width: this.width, height: this.height });
        return {
          drawImage() {}, putImageData() {},
          getImageData: (_x: number, _y: number, w: number, h: number) => ({ data: new Uint8ClampedArray(w * h * 4) }),
        };
      },
    });
    stub(HTMLCanvasElement.prototype, "toBlob", { value: (done: (blob: Blob) => void) => done(new Blob()) });
    let made = 0;
    stub(URL, "createObjectURL", { value: () => `blob:copy-${++made}`, writable: true });
    stub(URL, "revokeObjectURL", { value: () => undefined, writable: true });
    resetBlurredCopies();
    try {
      const { probe } = mount();
      act(() => probe.session.updateRouteSteps([traitStep(1), traitStep(2)]));
      for (let i = 0; i < 20; i++) await tick(1);
      tapValue("Colour", "Red");
      await tick(0);
      const copies = [...document.querySelectorAll<HTMLElement>("[data-part=glass-backdrop]")];
      expect(copies.length).toBe(6);
      const screenLayers = [...document.querySelectorAll<HTMLElement>("[data-part=background]")];
      for (const copy of copies) {
        const layers = [...copy.querySelectorAll<HTMLElement>("[data-media]")];
        // The same layers, roles and fades as the screen's own, whichever pictures they show.
        expect(layers.map((layer) => `${layer.dataset.media}:${layer.dataset.role}:${layer.style.opacity}:${layer.style.transition}`))
          .toEqual(screenLayers.map((layer) => `${layer.dataset.media}:${layer.dataset.role}:${layer.style.opacity}:${layer.style.transition}`));
        const box = layers[0].parentElement!;
        if (preBlurred) {
          expect(box.style.filter).toBe("");
          expect(layers.map((layer) => layer.style.backgroundImage)).toEqual(layers.map(() => expect.stringMatching(/blob:copy-/)));
          expect(layers.map((layer) => layer.style.backgroundSize)).toEqual(layers.map(() => "100% 100%"));
        } else {
          expect(box.style.filter).toBe("blur(10px)");
          expect(layers.map((layer) => layer.style.backgroundImage)).toEqual(screenLayers.map((layer) => layer.style.backgroundImage));
        }
      }
      // The screen's own layers keep their pictures; each picture was drawn once, a quarter the size.
      expect(screenLayers.some((layer) => layer.style.backgroundImage.includes("blob:"))).toBe(false);
      if (preBlurred) expect(drawn).toEqual(screenLayers.map(() => ({ width: 480, height: 270 })));
    } finally {
      resetBlurredCopies();
      restore.reverse().forEach((undo) => undo());
    }
  });

  it("the information icon opens the description without choosing the value", async () => {
    const { probe } = mount();
    act(() => probe.session.updateRouteSteps([traitStep(1), traitStep(2)]));
    fireEvent.click(within(panelOf("Colour")).getByRole("button", { name: "About Red" }));
    await tick(50);
    expect(within(screen.getByRole("dialog")).getByText("Red")).toBeInTheDocument();
    expect(within(panelOf("Colour")).getByText("Red").closest("[role=button]")).toHaveAttribute("aria-pressed", "false");
  });

  it("visitor names show until the first question is completed, then the greeting line", async () => {
    mount({ facility: { visitorNames: ["Ada", "Alan"], companyName: "Acme" } });
    const names = () => document.querySelector("[data-part=visitor-names]")!.parentElement!;
    const greeting = () => screen.getByText("Please continue to customize your experience.").parentElement!.parentElement!;
    expect(screen.getByText("Acme")).toBeInTheDocument();
    expect(names()).toHaveAttribute("aria-hidden", "false");
    expect(greeting()).toHaveAttribute("aria-hidden", "true");
    tapValue("Role", "Student");
    fireEvent.click(button("Next"));
    expect(names()).toHaveAttribute("aria-hidden", "true");
    expect(greeting()).toHaveAttribute("aria-hidden", "false");
    expect(screen.getByText("MY ROLE IS")).toBeInTheDocument();
    fireEvent.click(screen.getByText("Student", { selector: "[data-part=progress-entry] p" }));
    expect(positionOf("Role")).toBe("current");
  });

  it("after the session ends the answers stay for one fade, then empty, and the list is back at its top", async () => {
    const { probe } = mount();
    act(() => probe.session.updateRouteSteps([traitStep(1), traitStep(2), traitStep(3)]));
    tapValue("Country", "Denmark");
    const list = document.querySelector("[data-part=list-scroll]") as HTMLElement;
    const scrollTo = vi.fn();
    list.scrollTo = scrollTo as never;
    const selected = () => within(panelOf("Country")).getByText("Denmark").closest("[role=option]")!.getAttribute("aria-selected");
    expect(selected()).toBe("true");

    act(() => probe.session.endSession("early-button"));
    expect(scrollTo).toHaveBeenCalledWith({ top: 0 });
    await tick(499);
    expect(selected()).toBe("true");
    await tick(1);
    expect(selected()).toBe("false");
  });

  it("pressing a letter scrolls the list on press, not on release", () => {
    const { probe } = mount();
    act(() => probe.session.updateRouteSteps([traitStep(1), traitStep(2), traitStep(3)]));
    const list = document.querySelector("[data-part=list-scroll]") as HTMLElement;
    const scrollTo = vi.fn();
    list.scrollTo = scrollTo as never;
    fireEvent.pointerDown(screen.getByRole("button", { name: "C" }));
    // One row above the first D (index 2): row 1, rows 30 units at scale 1.08.
    expect(scrollTo).toHaveBeenCalledWith({ top: expect.closeTo(1 * 30 * 1.08, 5) });
  });
});

describe("drop-down panel", () => {
  const heard = makeGroup("Heard?", ["Friend", "Web"], { displayType: "select" });
  const age = makeGroup("Age?", ["Young", "Old"], { displayType: "select" });
  const follow = makeGroup("", ["Yes", "No"], { displayType: "select", leadField: "followUp" });
  const selectDocs = makeDocs({
    groups: { 1: heard, 2: age, 3: follow, 4: role },
    routing: node(traitStep(1), node(traitStep(4)), [
      [["id-Web"], node(traitStep(2), node(traitStep(3), node(layoutStep(1))))],
    ]),
    layoutMap: { 1: {} },
  });
  const rows = () => [...document.querySelectorAll("[data-part=input-trait]")] as HTMLElement[];
  const choose = async (row: HTMLElement, label: string) => {
    fireEvent.click(row.querySelector("[data-part=trigger]")!);
    await tick(20);
    const items = [...document.querySelectorAll("[data-part=item]")].filter((item) => item.textContent === label);
    fireEvent.click(items.at(-1)!);
    await tick(20);
  };
  // The drop-down's list scrolls its chosen item into view and watches its size; jsdom has neither.
  beforeEach(() => {
    Element.prototype.scrollTo ??= () => undefined;
    vi.stubGlobal("ResizeObserver", class { observe() {} unobserve() {} disconnect() {} });
  });
  afterEach(() => vi.unstubAllGlobals());
  const panelPosition = () => document.querySelector("[data-part=select-panel]")!.parentElement!.getAttribute("data-position");

  it("each routed choice adds a row, earlier rows are disabled, Back removes the last row", async () => {
    const { probe } = mount({ templateDocs: selectDocs });
    expect(panelPosition()).toBe("current");
    expect(rows().map((row) => row.textContent)).toEqual([expect.stringContaining("Heard?")]);
    expect(rows()[0]).toHaveTextContent("Select an item");

    await choose(rows()[0], "Web");
    expect(rows()).toHaveLength(2);
    expect(rows()[0].querySelector("select")).toBeDisabled();
    await choose(rows()[1], "Old");
    expect(rows()).toHaveLength(3);
    expect(rows()[2]).toHaveTextContent("Follow Up");
    expect(button("Next")).toBeDisabled();
    await choose(rows()[2], "Yes");
    expect(probe.session.session?.lead).toEqual({ followUp: true });
    expect(button("Next")).toBeEnabled();

    fireEvent.click(button("Back"));
    expect(rows()).toHaveLength(2);
    fireEvent.click(button("Next"));
    expect(probe.session.routeSteps.at(-1)).toEqual(traitStep(3));
    fireEvent.click(button("Next"));
    expect(probe.session.routeSteps.at(-1)).toEqual(layoutStep(1));
    expect(panelPosition()).toBe("complete");
    expect(rows()).toHaveLength(3);
    await tick(500);
    expect(rows()).toHaveLength(0);
  });

  it("a choice routed to a grid question stays in the panel; Next brings the grid question", async () => {
    const { probe } = mount({ templateDocs: selectDocs });
    await choose(rows()[0], "Friend");
    expect(rows()).toHaveLength(1);
    fireEvent.click(button("Next"));
    expect(probe.session.routeSteps).toEqual([traitStep(1), traitStep(4)]);
    expect(panelPosition()).toBe("complete");
    expect(positionOf("Role")).toBe("current");
  });
});
