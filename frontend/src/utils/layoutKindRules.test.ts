import { describe, expect, it } from "vitest";
import {
  carouselItemStyle, flexItemStyle, getFlexGrow, getSelectedTraitCaption, getTabCaption, gridItemStyle, parseAlign,
  parseJustify, withItemStyles,
} from "./layoutKindRules";
import { fillPlaceholders } from "./templatePlaceholders";

describe("selected-traits caption", () => {
  it.each([
    ["Favorite color", false, "MY FAVORITE COLOR IS"],
    ["Favorite color", true, "MY FAVORITE COLORS ARE"],
    ["What's your role?", false, "MY WHATS YOUR ROLE IS"],
    ["favoriteExhibit", false, "MY FAVORITE EXHIBIT IS"],
    ["Café  du   jour", false, "MY CAFE DU JOUR IS"],
    [undefined, false, "MY  IS"],
  ])("%s (multi %s) reads %s", (title, isMulti, caption) => {
    expect(getSelectedTraitCaption(undefined, title, isMulti)).toBe(caption);
  });

  it("takes the node's own group title as it stands", () => {
    expect(getSelectedTraitCaption("Your interests", "Favorite color", true)).toBe("Your interests");
  });
});

describe("flex grow", () => {
  it.each([
    ["the node's own grow", { grow: 2 }, [{ grow: 5 }], 2],
    ["an own grow of 0", { grow: 0 }, [{ grow: 5 }], 0],
    ["the last item with a non-zero grow", {}, [{ grow: 1 }, { grow: 3 }, { grow: 0 }, {}], 3],
    ["no item grows", undefined, [{ grow: 0 }, { key: 2 }], 0],
    ["no items", {}, undefined, 0],
  ])("%s", (_, style, items, grow) => {
    expect(getFlexGrow(style, items)).toBe(grow);
  });
});

describe("container item defaults", () => {
  const items = [{ key: 1, basis: "90px", grow: 0, style: { padding: [5], height: 10 } }, { key: 2, grow: 1 }, "broken"];
  it.each([
    ["flex", flexItemStyle(false), [{ basis: "90px", grow: 0 }, { grow: 1 }]],
    ["scrolling flex", flexItemStyle(true), [{ basis: "90px", grow: 0, shrink: 0 }, { grow: 1, shrink: 0 }]],
    ["grid", gridItemStyle(220), [{ grow: 1, height: 220 }, { grow: 1, height: 220 }]],
    ["grid without item height", gridItemStyle(undefined), [{ grow: 1 }, { grow: 1 }]],
    ["carousel", carouselItemStyle, [{ padding: [40], grow: 1, borderRadius: 0 }, { padding: [40], grow: 1, borderRadius: 0 }]],
  ])("%s replaces each item's style", (_, styleFor, styles) => {
    const out = withItemStyles(items, styleFor) as { style?: unknown }[];
    expect(out.slice(0, 2).map((item) => item.style)).toEqual(styles);
    expect(out[2]).toBe("broken");
  });
});

describe("text alignment", () => {
  it.each([
    ["left", "flex-start"], ["center", "center"], ["right", "flex-end"], ["justify", "stretch"], [undefined, "stretch"],
  ])("align %s → %s", (align, expected) => expect(parseAlign(align)).toBe(expected));
  it.each([
    ["center", "center"], ["bottom", "flex-end"], ["top", "flex-start"], [undefined, "flex-start"], ["middle", "flex-start"],
  ])("justify %s → %s", (justify, expected) => expect(parseJustify(justify)).toBe(expected));
});

describe("tab captions", () => {
  const parse = (text: { en?: string } | undefined) => fillPlaceholders(text as never, "en", [{ id: "hours", value: { en: "9 to 5" } } as never]);
  it.each([
    ["its tab title", { tabTitle: { en: "Video" }, title: { text: { en: "Harbor tour" } } }, "Video"],
    ["its title text without a tab title", { title: { text: { en: "Harbor tour" } } }, "Harbor tour"],
    ["a tab title's snippet filled", { tabTitle: { en: "Open {{content|hours}}" } }, "Open 9 to 5"],
    ["a missing snippet removed", { title: { text: { en: "Hours{{content|gone}}" } } }, "Hours"],
    ["nothing without either", {}, ""],
  ])("%s", (_, child, caption) => {
    expect(getTabCaption(child, parse)).toBe(caption);
  });
});
