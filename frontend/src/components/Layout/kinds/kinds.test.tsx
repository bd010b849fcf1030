import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { configure, fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { ILayout } from "@/types/common";
import type { MediaWithUrl } from "@/src/types";
import { answer, makeDocs, makeGroup, makeMedia, makeValue, traitStep, layoutStep } from "@/src/utils/traits.fixture";
import type { TraitWithValues } from "@/src/utils/traits";
import { Layout } from "../Layout";
import { renderLayouts, type LayoutWorld } from "../testing";

// Lazily loaded libraries (player, markdown) can take a while on a busy machine.
configure({ asyncUtilTimeout: 10_000 });

const clip = makeMedia("clip", { type: "video", url: "file:///media/clip.mp4", coverUrl: "file:///media/clip.png" } as Partial<MediaWithUrl>);
const film = makeMedia("film", { type: "video", url: "file:///media/film.mp4", coverUrl: "file:///media/film.png" } as Partial<MediaWithUrl>);
const photo = makeMedia("photo");
const brochure = makeMedia("brochure", { type: "pdf", url: "file:///media/brochure.pdf" });

const colors = makeGroup("Favorite color", [
  "Red", "Green",
  makeValue("Blue", { description: { en: "Like the sea." }, subtitle: { en: "Deep" } }),
  "Black",
  makeValue("White", { description: { en: "Like snow." } }),
], { isMulti: true });
const role = makeGroup("Role", [makeValue("Student", { icon: "badge", description: { en: "Free entry **today**." } }), "Teacher"]);

const layout = (fields: Record<string, unknown>) => fields as Partial<ILayout>;

function world(layoutMap: Record<string, Partial<ILayout>>, fields: Partial<LayoutWorld> & { groups?: Record<number, TraitWithValues> } = {}): LayoutWorld {
  const { groups = { 3: colors, 7: role }, ...rest } = fields;
  return {
    templateDocs: makeDocs({ layoutMap, groups, media: [clip, film, photo, brochure] }),
    routeSteps: [traitStep(7), traitStep(3), layoutStep(1)],
    answers: [answer(role, "Student"), answer(colors, "White"), answer(colors, "Blue")],
    companyName: "Harbor Science Center",
    ...rest,
  };
}

const kindBox = (kind: string) => document.querySelector<HTMLElement>(`[data-layout="${kind}"]`);
const video = (src: string) => document.querySelector<HTMLVideoElement>(`video[src="${src}"]`);
const cover = (src: string) => document.querySelector<HTMLImageElement>(`.react-player__preview img[src="${src}"]`);

let play: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  play = vi.spyOn(HTMLMediaElement.prototype, "play").mockImplementation(() => Promise.resolve());
});
afterEach(() => vi.restoreAllMocks());

/** The sources of the videos the player was asked to start. */
const started = () => play.mock.contexts.map((element: unknown) => (element as HTMLVideoElement).getAttribute("src"));

describe("each kind tags its content box", () => {
  it.each([
    ["flex", layout({ type: "flex", layouts: [{ key: 2 }] })],
    ["grid", layout({ type: "grid", layouts: [{ key: 2 }] })],
    ["tabs", layout({ type: "tabs", layouts: [{ key: 2 }] })],
    ["text", layout({ type: "text", text: { en: "Hello" } })],
    ["media", layout({ type: "media", mediaId: "photo" })],
    ["greeting", layout({ type: "greeting" })],
    ["selected-trait", layout({ type: "selected-traits", traitGroupKey: 7 })],
    ["trait", layout({ type: "trait", traitKey: 3, valueIndex: 2 })],
  ])("%s", async (kind, entry) => {
    renderLayouts(<Layout keyPath="1" />, world({ 1: entry, 2: layout({ type: "text", text: { en: "Child" } }) }));
    await waitFor(() => expect(kindBox(kind)).not.toBeNull());
  });

  it("a tool draws nothing inside its box", () => {
    renderLayouts(<Layout keyPath="1" />, world({ 1: layout({ type: "tool", toolId: "quiz" }) }));
    expect(document.querySelector("[data-key-path='1']")!.childElementCount).toBe(0);
  });
});

describe("text", () => {
  it("whose only placeholder names a missing snippet shows the text placeholder", () => {
    renderLayouts(<Layout keyPath="1" />, world({ 1: layout({ type: "text", text: { en: "{{content|gone}}" } }) }));
    expect(screen.getByText("Add content")).toBeInTheDocument();
    expect(kindBox("text")).toBeNull();
  });

  it("aligns its box and text by align and justify", async () => {
    renderLayouts(<Layout keyPath="1" />, world({ 1: layout({ type: "text", text: { en: "Hi" }, align: "right", justify: "bottom" }) }));
    await waitFor(() => expect(kindBox("text")).not.toBeNull());
    const style = getComputedStyle(kindBox("text")!);
    expect([style.alignItems, style.justifyContent, style.textAlign]).toEqual(["flex-end", "flex-end", "right"]);
  });
});

describe("containers", () => {
  const fiveCells = Object.fromEntries([2, 3, 4, 5, 6].map((key) => [key, layout({ type: "text", text: { en: `Cell ${key}` } })]));

  it("a grid of 5 children in the default 2 columns draws 3 rows", () => {
    renderLayouts(<Layout keyPath="1" />, world({ 1: layout({ type: "grid", layouts: [2, 3, 4, 5, 6].map((key) => ({ key })) }), ...fiveCells }));
    const grid = kindBox("grid")!;
    expect(grid.style.gridTemplateColumns || getComputedStyle(grid).gridTemplateColumns).toBe("repeat(2, minmax(0, 1fr))");
    expect(grid.querySelectorAll(":scope > [data-key-path]")).toHaveLength(5);
  });

  it.each([
    ["row", "row", "borderLeft"],
    ["an unset direction", undefined, "borderLeft"],
    ["column", "column", "borderTop"],
  ])("a flex %s with divider draws a line between each two of 3 children", (_, direction, border) => {
    renderLayouts(<Layout keyPath="1" />, world({
      1: layout({ type: "flex", direction, divider: true, layouts: [{ key: 2 }, { key: 3 }, { key: 4 }] }), ...fiveCells,
    }));
    const flex = kindBox("flex")!;
    const lines = [...flex.children].filter((child) => !child.hasAttribute("data-key-path")) as HTMLElement[];
    expect(lines).toHaveLength(2);
    const drawn = (line: HTMLElement) => (["borderLeft", "borderTop"] as const).filter((side) => getComputedStyle(line)[`${side}Style`] === "solid");
    for (const line of lines) expect(drawn(line)).toEqual([border]);
  });

  it("whose only item is a trait group shows its placeholder when that group was not answered", () => {
    renderLayouts(<Layout keyPath="1" />, world({ 1: layout({ type: "flex", layouts: [{ traitGroupKey: 3 }] }) }, {
      routeSteps: [traitStep(7), layoutStep(1)], answers: [answer(role, "Student")],
    }));
    expect(screen.getByText("Add layouts")).toBeInTheDocument();
  });

  it("expands a trait group into cards of the chosen values, in the order chosen, each with its value's text", async () => {
    renderLayouts(<Layout keyPath="1" />, world({ 1: layout({ type: "flex", layouts: [{ traitGroupKey: 3 }] }) }));
    const cards = [...document.querySelectorAll<HTMLElement>("[data-key-path^='1/trait-']")];
    expect(cards.map((card) => within(card).getAllByText(/White|Blue/)[0].textContent)).toEqual(["White", "Blue"]);
    await waitFor(() => expect(within(cards[1]).getByText("Deep")).toBeInTheDocument());
    expect(within(cards[1]).getByText("Like the sea.")).toBeInTheDocument();
    expect(within(cards[0]).getByText("Like snow.")).toBeInTheDocument();
  });

  it("draws a carousel page at full size, its video behind its cover even in a playing dialog", async () => {
    renderLayouts(<Layout keyPath="1" playVideo />, world({
      1: layout({ type: "carousel", layouts: [{ key: 2 }] }),
      2: layout({ type: "media", mediaId: "clip", style: { height: 300 } }),
    }));
    await waitFor(() => expect(cover("file:///media/clip.png")).not.toBeNull());
    const page = document.querySelector<HTMLElement>("[data-key-path='1/2']")!;
    expect([page.style.height || getComputedStyle(page).height, getComputedStyle(page).width]).toEqual(["100%", "100%"]);
    expect(started()).toEqual([]);
  });
});

describe("media", () => {
  it.each([
    // 20 design units at a scale of 1.08.
    ["an image is inset by its padding", "photo", 21.6],
    ["a video fills its box", "clip", 0],
    ["a PDF fills its box", "brochure", 0],
  ])("%s", (_, mediaId, inset) => {
    renderLayouts(<Layout keyPath="1" />, world({ 1: layout({ type: "media", mediaId, style: { padding: [20] } }) }));
    const content = kindBox("media")!;
    expect(parseFloat(getComputedStyle(content).paddingTop || "0")).toBe(inset);
    expect(parseFloat(getComputedStyle(content).paddingLeft || "0")).toBe(inset);
  });

  it("shows the media placeholder for media the template lacks, and nothing for an unknown type", () => {
    const docs = world({ 1: layout({ type: "media", mediaId: "gone" }), 2: layout({ type: "media", mediaId: "odd" }) });
    docs.templateDocs.media.push(makeMedia("odd", { type: "audio" as never }));
    renderLayouts(<><Layout keyPath="1" /><Layout keyPath="2" /></>, docs);
    expect(screen.getByText("Add content")).toBeInTheDocument();
    expect(document.querySelector("[data-key-path='2']")!.childElementCount).toBe(0);
  });

  it("a video in a result shows its cover until tapped, then the paused player with its controls", async () => {
    renderLayouts(<Layout keyPath="1" />, world({ 1: layout({ type: "media", mediaId: "clip" }) }));
    await waitFor(() => expect(cover("file:///media/clip.png")).not.toBeNull());
    expect(video("file:///media/clip.mp4")).toBeNull();
    fireEvent.click(document.querySelector(".react-player__preview")!);
    await waitFor(() => expect(video("file:///media/clip.mp4")).not.toBeNull());
    expect(video("file:///media/clip.mp4")!.hasAttribute("controls")).toBe(true);
    expect(started()).toEqual([]);
  });

  it("the same video in an action dialog plays as soon as it opens, without cover", async () => {
    renderLayouts(<Layout keyPath="1" />, world({
      1: layout({ type: "text", text: { en: "Watch" }, action: { layoutKey: 2, type: "dialog" } }),
      2: layout({ type: "media", mediaId: "clip" }),
    }));
    await userEvent.click(await screen.findByText("Watch"));
    await waitFor(() => expect(video("file:///media/clip.mp4")).not.toBeNull());
    expect(cover("file:///media/clip.png")).toBeNull();
    await waitFor(() => expect(started()).toContain("file:///media/clip.mp4"));
  });
});

describe("tabs", () => {
  const tabsWorld = (orientation?: string) => world({
    1: layout({ type: "tabs", orientation, layouts: [{ key: 2 }, { key: 3, tabTitle: { en: "Film" } }] }),
    2: layout({ type: "media", mediaId: "clip", title: { text: { en: "Clip" } } }),
    3: layout({ type: "media", mediaId: "film" }),
  });
  const tab = (name: string) => screen.getAllByRole("tab").find((el) => el.textContent === name)!;

  it("draws every panel at once, the first selected, and selects a tapped tab", async () => {
    renderLayouts(<Layout keyPath="1" />, tabsWorld("horizontal"));
    const panels = document.querySelectorAll<HTMLElement>("[data-part=tab-panel]");
    expect(panels).toHaveLength(2);
    expect(tab("Clip")).toHaveAttribute("aria-selected", "true");
    await userEvent.click(tab("Film"));
    expect(tab("Film")).toHaveAttribute("aria-selected", "true");
    expect(getComputedStyle(panels[1]).opacity).toBe("1");
    expect(getComputedStyle(panels[0]).opacity).toBe("0");
  });

  it.each([
    ["horizontal", "column", "100px"],
    ["vertical", "row", "180px"],
  ])("a %s bar stands in a %s with the panels", (orientation, direction, size) => {
    renderLayouts(<Layout keyPath="1" />, tabsWorld(orientation === "horizontal" ? "horizontal" : undefined), );
    expect(getComputedStyle(kindBox("tabs")!).flexDirection).toBe(direction);
    const bar = document.querySelector<HTMLElement>("[data-part=tab-bar]")!;
    const style = getComputedStyle(bar);
    // 100 and 180 design units at a scale of 1.08.
    expect(orientation === "horizontal" ? style.height : style.width).toBe(size === "100px" ? "108px" : "194.4px");
  });

  it("selects the first tab again each time the node comes onto the screen", async () => {
    const view = renderLayouts(<Layout keyPath="1" />, tabsWorld("horizontal"));
    await userEvent.click(tab("Film"));
    view.rerender(<></>);
    view.rerender(<Layout keyPath="1" />);
    expect(tab("Clip")).toHaveAttribute("aria-selected", "true");
  });

  it("in a playing dialog plays only the selected tab's video; a tab chosen later plays its own", async () => {
    renderLayouts(<Layout keyPath="1" playVideo />, tabsWorld("horizontal"));
    await waitFor(() => expect(video("file:///media/clip.mp4")).not.toBeNull());
    await waitFor(() => expect(started()).toContain("file:///media/clip.mp4"));
    expect(started()).not.toContain("file:///media/film.mp4");
    expect(cover("file:///media/film.png")).not.toBeNull();

    play.mockClear();
    await userEvent.click(tab("Film"));
    await waitFor(() => expect(started()).toContain("file:///media/film.mp4"));
    expect(started()).not.toContain("file:///media/clip.mp4");
    // The tab left goes back behind its cover, its player gone.
    await waitFor(() => expect(cover("file:///media/clip.png")).not.toBeNull());
    expect(video("file:///media/clip.mp4")).toBeNull();
  });
});

describe("selected traits", () => {
  it("lists every value of a multi-choice group, the unchosen ones greyed, under the made-up caption", () => {
    renderLayouts(<Layout keyPath="1" />, world({ 1: layout({ type: "selected-traits", traitGroupKey: 3 }) }));
    const box = kindBox("selected-trait")!;
    expect(within(box).getByText("MY FAVORITE COLORS ARE")).toBeInTheDocument();
    const color = (title: string) => getComputedStyle(within(box).getByText(`• ${title}`)).color;
    expect(color("Blue")).toBe("rgb(255, 255, 255)");
    expect(color("Red")).toBe("rgba(197, 197, 197, 0.533)");
  });

  it("shows the chosen value of a single-choice group with Learn More, which opens its description", async () => {
    renderLayouts(<Layout keyPath="1" />, world({
      1: layout({ type: "selected-traits", traitGroupKey: 7, learnMore: true, groupTitle: { en: "You are" } }),
    }));
    const box = kindBox("selected-trait")!;
    expect(within(box).getByText("You are")).toBeInTheDocument();
    expect(within(box).getByText("Student")).toBeInTheDocument();
    await userEvent.click(within(box).getByRole("button", { name: /Learn More/ }));
    const titleBar = () => document.querySelector<HTMLElement>("[data-part=title-bar]");
    await waitFor(() => expect(titleBar()).not.toBeNull());
    const bar = titleBar()!;
    expect(within(bar).getByText("Student")).toBeInTheDocument();
    await waitFor(() => expect(screen.getByText("today")).toBeInTheDocument());
  });

  it.each([
    ["the group was not answered", 9, []],
    ["a single-choice group has no chosen value", 7, [answer(colors, "Red")]],
  ])("draws nothing when %s", (_, traitGroupKey, answers) => {
    renderLayouts(<Layout keyPath="1" />, world({ 1: layout({ type: "selected-traits", traitGroupKey }) }, { answers }));
    expect(kindBox("selected-trait")).toBeNull();
  });
});

describe("greeting and trait", () => {
  it("greets above the company name", () => {
    renderLayouts(<Layout keyPath="1" />, world({ 1: layout({ type: "greeting" }) }));
    const box = kindBox("greeting")!;
    expect([...box.children].map((child) => child.textContent)).toEqual(["Welcome", "Harbor Science Center"]);
  });

  it.each([
    ["a value without description", 3, 0],
    ["a position past the values", 3, 9],
    ["a group the map lacks", 42, 0],
  ])("a trait node draws nothing for %s", (_, traitKey, valueIndex) => {
    renderLayouts(<Layout keyPath="1" />, world({ 1: layout({ type: "trait", traitKey, valueIndex }) }));
    expect(kindBox("trait")).toBeNull();
  });
});
