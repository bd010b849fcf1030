import { forwardRef, useCallback, useEffect, useImperativeHandle, useMemo, useRef, useState } from "react";
import { MDXEditor, type MDXEditorMethods, type MDXEditorProps } from "@mdxeditor/editor";
import { Box, Flex, type FlexProps } from "@chakra-ui/react";
import { dropContentDirectives, encodeMarkdown, escapeMarkup, parseMarkdown, plainMarkdownText } from "./markdown";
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
  const markdown = escapeMarkup(parseMarkdown(value));
  // Visitors never see a snippet reference that nothing filled in.
  return readOnly ? dropContentDirectives(markdown) : markdown;
}

/** Markdown view and editor over stored markdown. */
export const MarkdownEditor = forwardRef<MDXEditorMethods, MarkdownEditorProps>(function MarkdownEditor(
  { value, readOnly, lineClamp, containerProps, onChange, debounce, hideBlockTypes, contentEditableClassName, className, onError: callerOnError, ...editorProps },
  ref,
) {
  const editor = useRef<MDXEditorMethods>(null);
  const [wrapper, setWrapper] = useState<HTMLDivElement | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useImperativeHandle(ref, () => editor.current as MDXEditorMethods, []);
  const plugins = useMemo(() => makePlugins(readOnly, hideBlockTypes), [readOnly, hideBlockTypes]);
  const initial = useMemo(() => toEditor(value, readOnly), []); // eslint-disable-line react-hooks/exhaustive-deps
  // Set when the markdown library refuses the text; it then shows as plain text instead of nothing.
  const [refused, setRefused] = useState(false);
  const onError = useCallback<NonNullable<MDXEditorProps["onError"]>>((payload) => {
    queueMicrotask(() => setRefused(true));
    callerOnError?.(payload);
  }, [callerOnError]);

  useEffect(() => {
    const current = editor.current;
    if (!current) return;
    if ((value ?? "") !== encodeMarkdown(current.getMarkdown())) {
      setRefused(false);
      current.setMarkdown(toEditor(value, readOnly));
    }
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
      css={{ "& .mdxeditor-contenteditable": contentStyle, "& .mdxeditor-refused": { display: "none" } }}
      {...containerProps}
    >
      {refused && (
        <Box className={["mdxeditor-contenteditable", contentEditableClassName].filter(Boolean).join(" ")} flex="1">
          <Box as="p" whiteSpace="pre-wrap" margin="0">{plainMarkdownText(value, !!readOnly)}</Box>
        </Box>
      )}
      <MDXEditor
        ref={editor}
        className={[className, refused && "mdxeditor-refused"].filter(Boolean).join(" ") || undefined}
        readOnly={readOnly}
        plugins={plugins}
        markdown={initial}
        contentEditableClassName={["mdxeditor-contenteditable", contentEditableClassName].filter(Boolean).join(" ")}
        overlayContainer={wrapper}
        onChange={handleChange}
        onError={onError}
        {...editorProps}
      />
    </Flex>
  );
});
