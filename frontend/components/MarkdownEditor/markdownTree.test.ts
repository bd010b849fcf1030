import { describe, expect, it } from "vitest";
import { createElement } from "react";
import { renderToStaticMarkup } from "react-dom/server";
import { BOLD, ITALIC, UNDERLINE, parseMarkdownTree, safeHref, type MarkdownBlock, type MarkdownInline } from "./markdownTree";
import { MarkdownView } from "./MarkdownView";

describe("safeHref", () => {
  it.each([
    ["https", "https://example.invalid/a?b#c", "https://example.invalid/a?b#c"],
    ["http", "http://example.invalid", "http://example.invalid"],
    ["mail", "mailto:a@example.invalid", "mailto:a@example.invalid"],
    ["phone", "tel:+31123", "tel:+31123"],
    ["relative path", "/page", "/page"],
    ["fragment", "#top", "#top"],
    ["script", "javascript:alert(1)", "about:blank"],
    ["script in capitals", "JavaScript:alert(1)", "about:blank"],
    ["script behind a tab", "java\tscript:alert(1)", "about:blank"],
    ["script behind a control character", "java\u0000script:alert(1)", "about:blank"],
    ["script behind white space", "  javascript:alert(1)", "about:blank"],
    ["data", "data:text/html,<script>1</script>", "about:blank"],
    ["vbscript", "vbscript:msgbox", "about:blank"],
    ["file", "file:///etc/passwd", "about:blank"],
    ["app origin", "app://localhost/", "about:blank"],
    ["another host without scheme", "//evil.invalid/x", "about:blank"],
    ["another host with backslashes", "\\\\evil.invalid", "about:blank"],
    ["a colon before any slash", "x:y", "about:blank"],
    ["unreadable https", "https://[", "about:blank"],
    ["empty", "", ""],
  ])("%s", (_name, url, href) => {
    expect(safeHref(url)).toBe(href);
  });
});

const text = (value: string, format = 0): MarkdownInline => ({ kind: "text", text: value, format });
const paragraph = (...children: MarkdownInline[]): MarkdownBlock => ({ kind: "paragraph", children });

describe("parseMarkdownTree", () => {
  it.each<[string, string, MarkdownBlock[]]>([
    ["a text", "Hello", [paragraph(text("Hello"))]],
    ["an empty text: one empty line", "", [paragraph()]],
    ["formats join neighbours of one format", "**a** **b** *c* <u>d</u>", [
      paragraph(text("a", BOLD), text(" "), text("b", BOLD), text(" "), text("c", ITALIC), text(" "), text("d", UNDERLINE)),
    ]],
    ["a bold subtitle heading above its line", "## **Sub**\nBody", [
      { kind: "heading", level: 2, children: [text("Sub", BOLD)] }, paragraph(text("Body")),
    ]],
    ["line break tags, three in a row kept as one empty line", "a<br><BR/><br />b", [paragraph(text("a")), paragraph(text("b"))]],
    ["a list ends with an empty paragraph", "- a", [
      { kind: "list", ordered: false, check: false, items: [{ kind: "item", children: [text("a")] }] }, paragraph(),
    ]],
    ["a snippet reference nothing filled is left out", "x {{content|gone}} y", [paragraph(text("x  y"))]],
    ["a script link made safe", "[go](javascript:alert(1))", [
      paragraph({ kind: "link", href: "about:blank", children: [text("go")] }),
    ]],
  ])("%s", (_name, stored, blocks) => {
    expect(parseMarkdownTree(stored)).toEqual({ refused: false, blocks });
  });

  it.each([
    ["a quote block", "> quoted"],
    ["a code block", "```\ncode\n```"],
    ["an image", "![alt](x.png)"],
    ["a link definition", "[a]: https://example.invalid"],
    ["an unclosed underline mark", "<u>open"],
    ["a closing underline mark alone", "text</u>"],
    ["a heading in a list item", "- # heading"],
  ])("refuses %s", (_name, stored) => {
    expect(parseMarkdownTree(stored)).toEqual({ refused: true });
  });

  it("gives a text shown again the tree it had, keeping the 200 texts used last", () => {
    const texts = Array.from({ length: 201 }, (_, i) => `cached text number ${i}`);
    const trees = texts.slice(0, 200).map((text) => parseMarkdownTree(text));
    expect(parseMarkdownTree(texts[1])).toBe(trees[1]);
    // Used again just now, the first text outlives the third when the 201st comes in.
    expect(parseMarkdownTree(texts[0])).toBe(trees[0]);
    parseMarkdownTree(texts[200]);
    expect(parseMarkdownTree(texts[0])).toBe(trees[0]);
    const again = parseMarkdownTree(texts[2]);
    expect(again).not.toBe(trees[2]);
    expect(again).toEqual(trees[2]);
  });
});

// A short fuzz run: texts cut from the pieces stored markdown and hostile texts are made of, drawn
// by the view. Whatever comes in, the view never throws, lets no markup of the text's own through
// and carries no script address.
const PIECES = [
  "a", "word ", " ", "  ", "\n", "\n\n", "\t", "<", ">", "<u>", "</u>", "<br>", "<BR/>", "<b>", "<script>", "<img src=x onerror=1>",
  "<span onclick=\"x\">", "</span>", "<!--", "-->", "*", "**", "_", "__", "~~", "==", "`", "```", "[", "]", "(", ")", "[a](", "javascript:",
  "data:", "https://example.invalid", "#", "## ", "- ", "1. ", "- [ ] ", "- [x] ", "> ", "---", "|", "\\", "{{content|", "}}", ":content{",
  "{", "}", "!", "&lt;", "&#60;", "&amp;", "\u0000", "\u202e", "    ",
];
const ALLOWED = /^(p|br|h[1-6]|ul|ol|li|a|hr|span|strong|em|u|code|mark|div)$/;
const ATTRIBUTES = /^(class|href|title|dir|role|aria-checked)$/;

function random(seed: number) {
  return () => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed / 2147483648;
  };
}

const next = random(19);
const TEXTS = Array.from({ length: 1500 }, () => {
  const length = 1 + Math.floor(next() * 24);
  return Array.from({ length }, () => PIECES[Math.floor(next() * PIECES.length)]).join("");
});
// In runs of 100 texts: the whole run takes minutes while the C++ build and the browser tests share
// the machine, past any one test's time limit.
const RUNS = Array.from({ length: TEXTS.length / 100 }, (_, run) => [run * 100 + 1, run * 100 + 100] as const);

describe("the markdown view under random texts", () => {
  it.each(RUNS)("never throws, makes no markup of the text's own and carries no script address: texts %i to %i", (first, last) => {
    for (const stored of TEXTS.slice(first - 1, last)) {
      const html = renderToStaticMarkup(createElement(MarkdownView, { value: stored }));
      const doc = new DOMParser().parseFromString(html, "text/html");
      for (const el of doc.body.querySelectorAll("*")) {
        expect(el.tagName.toLowerCase(), stored).toMatch(ALLOWED);
        for (const { name, value } of el.attributes) {
          expect(name, stored).toMatch(ATTRIBUTES);
          if (name === "href") expect(value.replace(/[\u0000-\u0020]/g, ""), stored).not.toMatch(/^(javascript|data|vbscript):/i);
        }
      }
    }
  });
});
