// Stored markdown → a small tree of what a read-only view draws, parsed once. It reads the text as
// the markdown editor does (the same parser and syntax extensions, the same preparation of the stored
// text) and accepts exactly the constructs the editor's plugins draw, so the light view and the
// editor agree on what a text shows and on which texts are refused.
import { fromMarkdown } from "mdast-util-from-markdown";
import { gfmStrikethrough } from "micromark-extension-gfm-strikethrough";
import { gfmStrikethroughFromMarkdown } from "mdast-util-gfm-strikethrough";
import { gfmTaskListItem } from "micromark-extension-gfm-task-list-item";
import { gfmTaskListItemFromMarkdown } from "mdast-util-gfm-task-list-item";
import { highlightMark } from "micromark-extension-highlight-mark";
import { highlightMarkFromMarkdown } from "mdast-util-highlight-mark";
import { mdxJsx } from "micromark-extension-mdx-jsx";
import { mdxJsxFromMarkdown } from "mdast-util-mdx-jsx";
import { mdxMd } from "micromark-extension-mdx-md";
import { dropContentDirectives, escapeMarkup, parseMarkdown } from "./markdown";

/** Text formats, as bits. */
export const BOLD = 1;
export const ITALIC = 2;
export const STRIKETHROUGH = 4;
export const UNDERLINE = 8;
export const CODE = 16;
export const HIGHLIGHT = 32;

export type MarkdownInline =
  | { kind: "text"; text: string; format: number }
  | { kind: "break" }
  | { kind: "link"; href: string; title?: string; children: MarkdownInline[] };

export type MarkdownListItem =
  | { kind: "item"; children: MarkdownInline[]; checked?: boolean }
  /** A list inside an item: drawn in an item of its own after it, as the editor draws it. */
  | { kind: "nested"; list: MarkdownList };

export type MarkdownList = { kind: "list"; ordered: boolean; check: boolean; items: MarkdownListItem[] };

export type MarkdownBlock =
  | { kind: "paragraph"; children: MarkdownInline[] }
  | { kind: "heading"; level: 1 | 2 | 3 | 4 | 5 | 6; children: MarkdownInline[] }
  | MarkdownList
  | { kind: "rule" }
  /** An underline mark standing on lines of its own around blocks. */
  | { kind: "underline"; children: MarkdownBlock[] };

/** What a view draws: the blocks, or `refused` when the parser cannot take the text (shown as plain text). */
export type MarkdownTree = { refused: false; blocks: MarkdownBlock[] } | { refused: true };

type Node = { type: string; children?: Node[]; value?: string; [key: string]: unknown };

/** Thrown for a construct the view does not draw; the whole text then shows as plain text. */
class Unsupported extends Error {}

const syntax = [gfmStrikethrough(), highlightMark(), mdxJsx(), mdxMd(), gfmTaskListItem()];
const mdast = [gfmStrikethroughFromMarkdown(), highlightMarkFromMarkdown, mdxJsxFromMarkdown(), gfmTaskListItemFromMarkdown()];

const SAFE_PROTOCOLS = new Set(["http:", "https:", "mailto:", "sms:", "tel:"]);

/**
 * A link's address as a view may carry it: an address of one of the safe schemes stays, a relative
 * one stays, any other scheme (script, data ...) and anything unreadable becomes "about:blank".
 */
export function safeHref(url: string): string {
  // Browsers ignore control characters and white space when they read a scheme.
  const bare = url.replace(/[\u0000-\u0020\u007f]/g, "");
  const scheme = /^([a-z][a-z0-9+.-]*):/i.exec(bare);
  // Relative addresses stay, but not those that name another host ("//host", "\\host").
  if (!scheme) return /^[/\\]{2}|^[^/?#]*:/.test(bare) ? "about:blank" : url;
  if (!SAFE_PROTOCOLS.has(`${scheme[1].toLowerCase()}:`)) return "about:blank";
  try {
    new URL(bare);
    return url;
  } catch {
    return "about:blank";
  }
}

function inlines(nodes: Node[] | undefined, format: number, out: MarkdownInline[] = []): MarkdownInline[] {
  for (const node of nodes ?? []) {
    switch (node.type) {
      case "text":
        pushText(out, node.value ?? "", format);
        break;
      case "inlineCode":
        pushText(out, node.value ?? "", format | CODE);
        break;
      case "emphasis":
        inlines(node.children, format | ITALIC, out);
        break;
      case "strong":
        inlines(node.children, format | BOLD, out);
        break;
      case "delete":
        inlines(node.children, format | STRIKETHROUGH, out);
        break;
      case "highlight":
        inlines(node.children, format | HIGHLIGHT, out);
        break;
      case "mdxJsxTextElement":
        if (node.name !== "u") throw new Unsupported();
        inlines(node.children, format | UNDERLINE, out);
        break;
      case "break":
        out.push({ kind: "break" });
        break;
      case "link": {
        const title = typeof node.title === "string" && node.title !== "" ? node.title : undefined;
        out.push({ kind: "link", href: safeHref(String(node.url ?? "")), ...(title ? { title } : {}), children: inlines(node.children, format) });
        break;
      }
      default:
        throw new Unsupported();
    }
  }
  return out;
}

/** Neighbouring texts of one format are one text, as in the editor. */
function pushText(out: MarkdownInline[], text: string, format: number) {
  if (text === "") return;
  const last = out.at(-1);
  if (last?.kind === "text" && last.format === format) last.text += text;
  else out.push({ kind: "text", text, format });
}

function list(node: Node): MarkdownList {
  const items = node.children ?? [];
  const check = items.some((item) => typeof item.checked === "boolean");
  const out: MarkdownList = { kind: "list", ordered: node.ordered === true, check, items: [] };
  for (const item of items) {
    if (item.type !== "listItem") throw new Unsupported();
    const children: MarkdownInline[] = [];
    const nested: MarkdownListItem[] = [];
    let previous: string | undefined;
    for (const child of item.children ?? []) {
      if (child.type === "paragraph") {
        // The editor keeps an item's paragraphs in the item, an empty line between two in a row.
        if (previous === "paragraph") children.push({ kind: "break" }, { kind: "break" });
        inlines(child.children, 0, children);
      } else if (child.type === "list") {
        // Each list inside an item goes into an item of its own right after it, so a later one
        // stands before an earlier one, as the editor places them.
        nested.unshift({ kind: "nested", list: list(child) });
      } else {
        throw new Unsupported();
      }
      previous = child.type;
    }
    out.items.push({ kind: "item", children, ...(check ? { checked: item.checked === true } : {}) }, ...nested);
  }
  return out;
}

function blocks(nodes: Node[] | undefined): MarkdownBlock[] {
  const out: MarkdownBlock[] = [];
  for (const node of nodes ?? []) {
    switch (node.type) {
      case "paragraph":
        out.push({ kind: "paragraph", children: inlines(node.children, 0) });
        break;
      case "heading":
        out.push({ kind: "heading", level: Math.min(6, Math.max(1, Number(node.depth) || 1)) as 1, children: inlines(node.children, 0) });
        break;
      case "list":
        out.push(list(node));
        break;
      case "thematicBreak":
        out.push({ kind: "rule" });
        break;
      case "mdxJsxFlowElement":
        if (node.name !== "u") throw new Unsupported();
        out.push({ kind: "underline", children: blocks(node.children) });
        break;
      default:
        throw new Unsupported();
    }
  }
  return out;
}

/**
 * The tree of a stored markdown text as the read-only view shows it: line-break tags made line
 * breaks, every other "<" plain text, snippet references that nothing filled left out. Like the
 * editor, a text whose last block is not a paragraph ends with an empty paragraph.
 */
// Kiosk texts are few and shown again to every visitor: their trees are kept, the most recent last.
const CACHE_LIMIT = 200;
const cache = new Map<string, MarkdownTree>();

/** The drawing tree of a stored markdown text; the same text gives the same (read-only) tree. */
export function parseMarkdownTree(stored: string | null | undefined): MarkdownTree {
  const key = stored ?? "";
  const kept = cache.get(key);
  if (kept) {
    cache.delete(key);
    cache.set(key, kept);
    return kept;
  }
  const tree = parseUncached(key);
  if (cache.size >= CACHE_LIMIT) cache.delete(cache.keys().next().value!);
  cache.set(key, tree);
  return tree;
}

function parseUncached(stored: string): MarkdownTree {
  const markdown = dropContentDirectives(escapeMarkup(parseMarkdown(stored)));
  let root: Node;
  try {
    root = fromMarkdown(markdown, { extensions: syntax, mdastExtensions: mdast }) as unknown as Node;
  } catch {
    return { refused: true };
  }
  try {
    const out = blocks(root.children);
    if (out.at(-1)?.kind !== "paragraph") out.push({ kind: "paragraph", children: [] });
    return { refused: false, blocks: out };
  } catch (error) {
    if (error instanceof Unsupported) return { refused: true };
    throw error;
  }
}
