import { describe, expect, it } from "vitest";
import { cssString, cssUrl } from "./css";

// Undoes CSS string escapes: a backslash with hex digits (and one space), or with one character.
const unescapeCss = (text: string) =>
  text.replace(/\\([0-9a-f]{1,6}) ?|\\(.)/gis, (_, hex, char) => (hex ? String.fromCodePoint(parseInt(hex, 16)) : char));

describe("cssUrl", () => {
  // What a browser reads back is the address itself, whatever characters it holds.
  it.each([
    ["plain", "http://127.0.0.1:9/s/media/images/a.jpg"],
    ["space", "http://127.0.0.1:9/s/media/images/vue du port.jpg"],
    ["parentheses", "http://x/a(1).png"],
    ["double quote", 'http://x/a"b.png'],
    ["single quote", "http://x/it's.png"],
    ["backslash", "http://x/a\\b.png"],
    ["line break", "http://x/a\nb.png"],
  ])("keeps an address with a %s whole", (_, address) => {
    const element = document.createElement("div");
    element.style.backgroundImage = cssUrl(address);
    expect(element.style.backgroundImage).not.toBe("");
    const written = element.style.backgroundImage.match(/^url\("(.*)"\)$/s)?.[1] ?? "";
    expect(unescapeCss(written)).toBe(address);
  });

  it("escapes what would end the string", () => {
    expect(cssString('a"b')).toBe('"a\\22 b"');
  });
});
