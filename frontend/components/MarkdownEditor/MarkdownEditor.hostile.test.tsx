import { describe, expect, it } from "vitest";
import { configure, waitFor } from "@testing-library/react";
import type { ReactElement } from "react";
import { MarkdownEditor } from "./MarkdownEditor";
import { MarkdownView } from "./MarkdownView";
import { renderWithKit } from "@/components/overlays/renderWithKit";
import { HOSTILE_MARKDOWN } from "./hostileMarkdown.fixture";

configure({ asyncUtilTimeout: 10_000 });

// Stored markdown is written by workspace editors; the kiosk page holds the bridge, so nothing in a
// text may become markup of its own: no handlers, styles, frames, disclosure widgets or script links.
const ALLOWED_TAGS = new Set(["P", "BR", "H1", "H2", "H3", "H4", "H5", "H6", "UL", "OL", "LI", "A", "HR", "SPAN", "STRONG", "EM", "B", "I", "U", "CODE", "S", "DIV"]);

function content() {
  return document.querySelector<HTMLElement>(".mdxeditor-contenteditable");
}

/** Every element and attribute below the text's element that the markdown itself could not have made. */
function foreignMarkup(root: HTMLElement): string[] {
  const found: string[] = [];
  for (const el of root.querySelectorAll("*")) {
    if (!ALLOWED_TAGS.has(el.tagName)) found.push(`<${el.tagName.toLowerCase()}>`);
    for (const { name, value } of el.attributes) {
      if (name.startsWith("on") || name === "style" || name === "src" || name === "open") found.push(`${el.tagName.toLowerCase()}[${name}]`);
      if (name === "href" && /^\s*(javascript|data|vbscript):/i.test(value)) found.push(`a[href=${value}]`);
    }
  }
  return found;
}

// Every way the kit shows stored markdown: the editor, read-only and editable, and the light view.
const VIEWS: [string, (value: string) => ReactElement][] = [
  ["MarkdownEditor read-only", (value) => <MarkdownEditor readOnly value={value} />],
  ["MarkdownEditor editable", (value) => <MarkdownEditor value={value} />],
  ["MarkdownView", (value) => <MarkdownView value={value} />],
];
const READ_ONLY_VIEWS = VIEWS.filter(([name]) => name !== "MarkdownEditor editable");

describe.each(VIEWS)("%s with hostile stored markdown", (_mode, view) => {
  it.each(HOSTILE_MARKDOWN)("%s makes no markup and keeps its text", async (_name, value, visible) => {
    renderWithKit(view(value));
    await waitFor(() => expect(content()?.textContent).toContain(visible));
    expect(foreignMarkup(content()!)).toEqual([]);
    expect(document.querySelector("iframe, details, script:not([src]), [onclick]")).toBeNull();
  });
});

describe.each(READ_ONLY_VIEWS)("%s with text the markdown parser would refuse", (_mode, view) => {
  it.each([
    ["an unclosed tag", "a <b>bold", "a <b>bold"],
    ["a name in angle brackets", "Use <Name> here", "Use <Name> here"],
    ["a lone angle bracket", "1 < 2 and 3 > 2", "1 < 2 and 3 > 2"],
    ["a brace", "Price {about} 5", "Price {about} 5"],
    ["a quote block", "> quoted words", "quoted words"],
  ])("%s shows as text", async (_name, value, visible) => {
    renderWithKit(view(value));
    await waitFor(() => expect(content()?.textContent).toContain(visible));
  });

  it.each([
    ["lower case", "Line one<br>Line two"],
    ["upper case", "Line one<BR>Line two"],
    ["mixed case, closed", "Line one<Br/>Line two"],
    ["with a space", "Line one<br />Line two"],
  ])("a line break in %s breaks the line", async (_name, value) => {
    renderWithKit(view(value));
    await waitFor(() => expect(content()?.textContent).toContain("Line two"));
    expect(content()!.textContent).not.toMatch(/<br/i);
    const el = content()!;
    const broken = el.querySelector("br") !== null || el.querySelectorAll("p").length > 1 || el.textContent!.includes("\n");
    expect(broken).toBe(true);
  });
});
