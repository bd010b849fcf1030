import { forwardRef, useEffect, useImperativeHandle, useMemo, useRef, useState } from "react";
import { MDXEditor, type MDXEditorMethods, type MDXEditorProps } from "@mdxeditor/editor";
import { Flex, type FlexProps } from "@chakra-ui/react";
import { dropContentDirectives, encodeMarkdown, parseMarkdown } from "./markdown";
import { makePlugins } from "./plugins";

export type MarkdownEditorProps = Omit<MDXEditorProps, "markdown" | "onChange" | "readOnly"> & {
  /** Stored markdown. */
  value?: string;
  readOnly?: boolean;
  lineClamp?: number;
  containerProps?: FlexProps;
  /** Called with stored markdown. */
  onChange?: (value: string) => void;
  /** Report changes once they have paused for 500 ms. */
  debounce?: boolean;
  hideBlockTypes?: boolean;
};

const DEBOUNCE_MS = 500;

function toEditor(value: string | undefined, readOnly: boolean | undefined): string {
  const markdown = parseMarkdown(value);
  // Visitors never see a snippet reference that nothing filled in.
  return readOnly ? dropContentDirectives(markdown) : markdown;
}

/** Markdown view and editor over stored markdown. */
export const MarkdownEditor = forwardRef<MDXEditorMethods, MarkdownEditorProps>(function MarkdownEditor(
  { value, readOnly, lineClamp, containerProps, onChange, debounce, hideBlockTypes, contentEditableClassName, ...editorProps },
  ref,
) {
  const editor = useRef<MDXEditorMethods>(null);
  const [wrapper, setWrapper] = useState<HTMLDivElement | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useImperativeHandle(ref, () => editor.current as MDXEditorMethods, []);
  const plugins = useMemo(() => makePlugins(readOnly, hideBlockTypes), [readOnly, hideBlockTypes]);
  const initial = useMemo(() => toEditor(value, readOnly), []); // eslint-disable-line react-hooks/exhaustive-deps

  useEffect(() => {
    const current = editor.current;
    if (!current) return;
    if ((value ?? "") !== encodeMarkdown(current.getMarkdown())) current.setMarkdown(toEditor(value, readOnly));
  }, [value]); // eslint-disable-line react-hooks/exhaustive-deps

  useEffect(() => () => clearTimeout(timer.current), []);

  const handleChange = (markdown: string) => {
    if (readOnly || !onChange) return;
    const stored = encodeMarkdown(markdown);
    if (!debounce) {
      onChange(stored);
      return;
    }
    clearTimeout(timer.current);
    timer.current = setTimeout(() => onChange(stored), DEBOUNCE_MS);
  };

  const contentStyle = {
    ...(readOnly ? { padding: 0 } : {}),
    // Cut after `lineClamp` lines, the last one ending in an ellipsis.
    ...(lineClamp
      ? { display: "-webkit-box", WebkitBoxOrient: "vertical", WebkitLineClamp: String(lineClamp), overflow: "hidden", textOverflow: "ellipsis" }
      : {}),
  };

  return (
    <Flex
      ref={setWrapper}
      overflow="hidden"
      {...(readOnly ? {} : { border: "1px solid rgb(226, 232, 240)", borderRadius: "sm" })}
      css={{ "& .mdxeditor-contenteditable": contentStyle }}
      {...containerProps}
    >
      <MDXEditor
        ref={editor}
        readOnly={readOnly}
        plugins={plugins}
        markdown={initial}
        contentEditableClassName={["mdxeditor-contenteditable", contentEditableClassName].filter(Boolean).join(" ")}
        overlayContainer={wrapper}
        onChange={handleChange}
        {...editorProps}
      />
    </Flex>
  );
});
