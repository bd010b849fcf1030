import type { LayoutNode } from "@/src/utils/layoutNode";
import { parsePadding } from "@/src/utils/layoutStyle";
import { parseAlign, parseJustify, textAlignOf } from "@/src/utils/layoutKindRules";
import { SMarkdown } from "@/src/components/scaled/SMarkdown";
import { EmptyLayout } from "../EmptyLayout";
import { useParseText } from "../useLayout";

/** Markdown text with its snippets filled in; the text placeholder when nothing is left. */
export function TextLayout(node: LayoutNode) {
  const parse = useParseText();
  const markdown = parse(node.text);
  if (markdown === "") return <EmptyLayout type="text" />;
  return (
    <SMarkdown
      value={markdown}
      bodySize={node.size ?? 18}
      baseWeight={node.weight}
      noScroll={!node.scroll}
      containerProps={{
        flexGrow: 1,
        alignItems: parseAlign(node.align),
        justifyContent: parseJustify(node.justify),
        textAlign: textAlignOf(node.align),
        ...parsePadding(node),
        "data-layout": "text",
      } as never}
    />
  );
}
