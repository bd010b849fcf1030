import type { MouseEvent } from "react";
import { MarkdownEditor, type MarkdownEditorProps } from "@/components/MarkdownEditor";
import { useScale } from "@/src/components/providers/DimensionsProvider";
import { SView, type SViewProps } from "./SView";
import { useScaledTheme } from "./theme";

export type SMarkdownProps = Omit<MarkdownEditorProps, "readOnly" | "containerProps"> & {
  bodySize?: number;
  baseWeight?: number | string;
  color?: string;
  noScroll?: boolean;
  containerProps?: SViewProps;
};

const HEADINGS = { h1: 54, h2: 42, h3: 32, h4: 24, h5: 14, h6: 12 } as const;

/** Links in visitor-facing text never navigate: a tap on one does nothing. */
function swallowLinkTaps(e: MouseEvent) {
  if ((e.target as Element | null)?.closest?.("a")) {
    e.preventDefault();
  }
}

/** Read-only markdown with sizes, spacing and weights in design units. */
export function SMarkdown({ bodySize = 18, baseWeight, color, noScroll, containerProps, ...editorProps }: SMarkdownProps) {
  const scale = useScale();
  const { fontFamily } = useScaledTheme();
  const spacing = `${0.6 * bodySize * scale}px`;
  const textStyle = (s: number) => ({
    fontFamily,
    fontSize: `${s * scale}px`,
    lineHeight: `${(s + 0.4 * bodySize) * scale}px`,
  });
  const { css: callerCss, ...viewProps } = containerProps ?? {};
  const css = {
    "& .mdxeditor-contenteditable": {
      padding: "0",
      userSelect: "none !important",
      ...(color ? { color } : {}),
      ...textStyle(bodySize),
    },
    "& .mdxeditor-contenteditable > *": { fontWeight: baseWeight, marginBottom: spacing },
    "& .mdxeditor-contenteditable > *:last-child": { marginBottom: "0" },
    "& .mdxeditor-contenteditable p": textStyle(bodySize),
    ...Object.fromEntries(Object.entries(HEADINGS).map(([tag, s]) => [`& .mdxeditor-contenteditable ${tag}`, textStyle(s)])),
    // Links draw as the text around them.
    "& .mdxeditor-contenteditable a": { color: "inherit", textDecoration: "none", cursor: "inherit", pointerEvents: "none" },
    ...(callerCss as object | undefined),
  };
  return (
    <SView overflow={noScroll ? "hidden" : "auto"} {...viewProps} css={css} onClickCapture={swallowLinkTaps}>
      <MarkdownEditor readOnly {...editorProps} containerProps={{ flex: "none" }} />
    </SView>
  );
}
