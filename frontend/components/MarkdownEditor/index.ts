export { MarkdownEditor, type MarkdownEditorProps } from "./MarkdownEditor";
export { parseMarkdown, encodeMarkdown, dropContentDirectives } from "./markdown";
export { makePlugins } from "./plugins";
