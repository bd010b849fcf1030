// Conversion between the markdown kept in documents and the markdown the editor reads and writes.
// Stored texts name a text snippet as "{{content|<id>}}"; the editor holds it as a text directive.

const PLACEHOLDER = /\{\{content\|([^\n]*?)\}\}/g;
// The short form the editor writes back: ":content{#<id>}", the id running to the next "}".
const SHORT_DIRECTIVE = /:content\{#([^}]*)\}/g;
// Any content directive in the editor form (short form, or with the id as an attribute).
const ANY_DIRECTIVE = /:content\{[^}\n]*\}/g;

/** Stored markdown → editor markdown. */
export function parseMarkdown(text?: string | null): string {
  return (text ?? "")
    .replace(PLACEHOLDER, (_, id: string) => `:content{id=${id}}`)
    .replace(/<br>/g, "\n")
    .replace(/\n{3,}/g, "\n\n")
    .trim();
}

/** Editor markdown → stored markdown. */
export function encodeMarkdown(text?: string | null): string {
  return (text ?? "").replace(SHORT_DIRECTIVE, (_, id: string) => `{{content|${id}}}`);
}

/**
 * Removes snippet references that nothing filled in, so a visitor never sees directive text.
 * Applied to editor markdown shown read-only.
 */
export function dropContentDirectives(editorMarkdown: string): string {
  return editorMarkdown.replace(ANY_DIRECTIVE, "");
}
