import { describe, expect, it } from "vitest";
import { cleanup, configure, render, waitFor } from "@testing-library/react";
import { MarkdownEditor } from "./MarkdownEditor";
import { MarkdownView } from "./MarkdownView";
import { renderWithKit } from "@/components/overlays/renderWithKit";
import { HOSTILE_MARKDOWN } from "./hostileMarkdown.fixture";
import { MARKDOWN_SAMPLES } from "./markdownSamples.fixture";

configure({ asyncUtilTimeout: 10_000 });

// The editor's theme classes, by the names the view gives the same formats.
const EDITOR_CLASSES: Record<string, string | null> = {
  bold: "md-bold", italic: "md-italic", underline: "md-underline", strikethrough: "md-strike",
  underlineStrikethrough: "md-underline-strike", code: "md-code", nestedListItem: "md-nested",
  listItemChecked: "md-task-done", listItemUnchecked: "md-task", listitem: null,
};

/** A text's drawing as a comparable outline: elements with their format classes, and the text. */
function outline(node: Node): string {
  if (node.nodeType === Node.TEXT_NODE) return JSON.stringify(node.textContent);
  if (!(node instanceof HTMLElement)) return "";
  const inner = [...node.childNodes].map(outline).join("");
  // The editor wraps plain text in a span of its own; the view writes it as it is.
  if (node.tagName === "SPAN" && !node.className) return inner;
  const classes = node.className.split(/\s+/).filter(Boolean).map((name) => {
    const editor = /^_([A-Za-z]+)_[a-z0-9]+_\d+$/.exec(name);
    if (!editor) return name;
    return editor[1] in EDITOR_CLASSES ? EDITOR_CLASSES[editor[1]] : `?${editor[1]}`;
  }).filter(Boolean).sort();
  // Whether a link's address was kept or blanked (the editor writes "https://" before an address
  // without scheme; links never navigate in a view, and safeHref has its own table).
  const raw = node.getAttribute("href");
  const href = raw === null ? null : raw === "about:blank" ? "blank" : "kept";
  const attrs = [classes.length ? `.${classes.join(".")}` : "", href !== null ? `[href=${href}]` : "", node.title ? `[title=${node.title}]` : ""].join("");
  return `<${node.tagName.toLowerCase()}${attrs}>${inner}</>`.replace(/""/g, "");
}

/** What a visitor sees of a text: the editor's drawing (or its plain-text box), else the view's. */
function shown(root: ParentNode): { refused: boolean; outline: string } {
  const plain = root.querySelector(".md-view-plain") ??
    (root.querySelector(".mdxeditor-refused") && root.querySelector(".mdxeditor-contenteditable:not([data-lexical-editor]) > p"));
  if (plain) return { refused: true, outline: JSON.stringify(plain.textContent) };
  const content = root.querySelector(".mdxeditor-contenteditable")!;
  return { refused: false, outline: [...content.childNodes].map(outline).join("") };
}

async function editorShows(value: string) {
  let refused = false;
  const { container } = renderWithKit(<MarkdownEditor readOnly value={value} onError={() => (refused = true)} />);
  await waitFor(() => expect(container.querySelector("[data-lexical-editor] > *, .mdxeditor-refused")).not.toBeNull());
  // The library reports a text it refuses while reading it; the plain-text box follows a render later.
  if (refused) await waitFor(() => expect(container.querySelector(".mdxeditor-refused")).not.toBeNull());
  const result = shown(container);
  cleanup();
  return result;
}

function viewShows(value: string) {
  const { container } = render(<MarkdownView value={value} />);
  const result = shown(container);
  cleanup();
  return result;
}

// Where the view knowingly differs: a heading inside a list item, which the editor draws in the item,
// shows as plain text.
const KNOWN = new Set(["a heading in a list"]);

describe("MarkdownView draws what the read-only editor draws", () => {
  it.each([...MARKDOWN_SAMPLES, ...HOSTILE_MARKDOWN.map(([name, stored]) => [`hostile: ${name}`, stored] as [string, string])])(
    "%s",
    async (name, stored) => {
      const editor = await editorShows(stored);
      if (KNOWN.has(name)) {
        expect(viewShows(stored)).toEqual({ refused: true, outline: JSON.stringify(stored) });
        expect(editor.refused).toBe(false);
      } else {
        expect(viewShows(stored)).toEqual(editor);
      }
    },
  );

  it("and so for random texts of markdown pieces", async () => {
    const pieces = ["a", "b ", " ", "\n", "\n\n", "*", "**", "_", "~~", "==", "`", "[", "](", ")", "https://e.invalid", "# ", "- ", "1. ",
      "  - ", "<u>", "</u>", "<br>", "<", "&amp;", "\\", "---", "- [ ] "];
    let seed = 7;
    const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
    for (let round = 0; round < 60; round++) {
      const stored = Array.from({ length: 2 + Math.floor(next() * 12) }, () => pieces[Math.floor(next() * pieces.length)]).join("");
      const editor = await editorShows(stored);
      const view = viewShows(stored);
      // The one known difference: a heading inside a list item.
      if (view.refused && !editor.refused && /<li[^>]*><h\d/.test(editor.outline)) continue;
      expect(view, JSON.stringify(stored)).toEqual(editor);
    }
  }, 120_000);
});
