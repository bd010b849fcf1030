import { memo, useMemo, type CSSProperties, type ReactNode } from "react";
import "./MarkdownView.css";
import { plainMarkdownText } from "./markdown";
import {
  BOLD, CODE, HIGHLIGHT, ITALIC, STRIKETHROUGH, UNDERLINE, parseMarkdownTree,
  type MarkdownBlock, type MarkdownInline, type MarkdownList,
} from "./markdownTree";

export type MarkdownViewProps = {
  /** Stored markdown. */
  value?: string;
  /** Classes and style of the outer box. */
  className?: string;
  style?: CSSProperties;
};

function formatClasses(format: number): string | undefined {
  const classes = [];
  if (format & BOLD) classes.push("md-bold");
  if (format & ITALIC) classes.push("md-italic");
  if (format & UNDERLINE && format & STRIKETHROUGH) classes.push("md-underline-strike");
  else if (format & UNDERLINE) classes.push("md-underline");
  else if (format & STRIKETHROUGH) classes.push("md-strike");
  if (format & CODE) classes.push("md-code");
  return classes.length ? classes.join(" ") : undefined;
}

/** A formatted text as the editor draws it: strong or em (else span) carrying the formats, in code or mark. */
function drawText(text: string, format: number, key: number): ReactNode {
  if (format === 0) return text;
  const Inner = format & BOLD ? "strong" : format & ITALIC ? "em" : "span";
  const Outer = format & CODE ? "code" : format & HIGHLIGHT ? "mark" : undefined;
  if (!Outer) return <Inner key={key} className={formatClasses(format)}>{text}</Inner>;
  return <Outer key={key}><Inner className={formatClasses(format)}>{text}</Inner></Outer>;
}

function drawInlines(nodes: MarkdownInline[]): ReactNode[] {
  // An empty block keeps the height of one line.
  if (nodes.length === 0) return [<br key={0} />];
  return nodes.map((node, i) => {
    if (node.kind === "text") return drawText(node.text, node.format, i);
    if (node.kind === "break") return <br key={i} />;
    return <a key={i} href={node.href} title={node.title}>{node.children.length ? drawInlines(node.children) : null}</a>;
  });
}

function drawList(list: MarkdownList, key: number, top: boolean): ReactNode {
  const items = list.items.map((item, i) => {
    // Every item of a task list is a task, an item that only holds a nested list one not done.
    const done = item.kind === "item" && item.checked === true;
    const task = list.check ? { role: "checkbox", "aria-checked": done } : {};
    const taskClass = list.check ? (done ? "md-task-done" : "md-task") : undefined;
    if (item.kind === "nested") {
      return <li key={i} className={taskClass ? `md-nested ${taskClass}` : "md-nested"} {...task}>{drawList(item.list, 0, false)}</li>;
    }
    return <li key={i} className={taskClass} {...task}>{item.children.length ? drawInlines(item.children) : <br />}</li>;
  });
  const dir = top ? "auto" : undefined;
  return list.ordered ? <ol key={key} dir={dir}>{items}</ol> : <ul key={key} dir={dir}>{items}</ul>;
}

function drawBlocks(blocks: MarkdownBlock[]): ReactNode[] {
  return blocks.map((block, i) => {
    switch (block.kind) {
      case "paragraph":
        return <p key={i} dir="auto">{drawInlines(block.children)}</p>;
      case "heading": {
        const Heading = `h${block.level}` as const;
        return <Heading key={i} dir="auto">{drawInlines(block.children)}</Heading>;
      }
      case "list":
        return drawList(block, i, true);
      case "rule":
        return <hr key={i} />;
      case "underline":
        return <u key={i}>{drawBlocks(block.children)}</u>;
    }
  });
}

/**
 * Read-only markdown drawn as plain elements from a tree parsed once per text: what the editor shows
 * read-only, in the same boxes and with the same text styles, without an editor behind it. A text the
 * parser refuses shows as plain text.
 */
export const MarkdownView = memo(function MarkdownView({ value, className, style }: MarkdownViewProps) {
  const tree = useMemo(() => parseMarkdownTree(value), [value]);
  const outer = className ? `md-view ${className}` : "md-view";
  if (tree.refused) {
    return (
      <div className={outer} style={style}>
        <div className="mdxeditor-contenteditable md-view-plain-box">
          <p className="md-view-plain">{plainMarkdownText(value, true)}</p>
        </div>
      </div>
    );
  }
  return (
    <div className={outer} style={style}>
      <div className="mdxeditor">
        <div className="mdxeditor-root-contenteditable md-view-scroll">
          <div className="mdxeditor-contenteditable md-view-content">{drawBlocks(tree.blocks)}</div>
        </div>
      </div>
    </div>
  );
});
