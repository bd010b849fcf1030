// Conversion between the markdown kept in documents and the markdown the editor reads and writes.
// Stored texts name a text snippet as "{{content|<id>}}"; the editor holds it as a text directive.

const PLACEHOLDER = /\{\{content\|([^\n]*?)\}\}/g;
// The short form the editor writes back: ":content{#<id>}", the id running to the next "}".
const SHORT_DIRECTIVE = /:content\{#([^}]*)\}/g;
// Any content directive in the editor form (short form, or with the id as an attribute).
const ANY_DIRECTIVE = /:content\{[^}\n]*\}/g;
// "<br>" in any letter case, also written "<br/>" or "<br />".
const LINE_BREAK_TAG = /<br\s*\/?>/gi;
// The editor's own underline mark, exactly as it writes it; read back as a text format, never as markup.
const UNDERLINE_MARK = /^<\/?u>/;

/** Stored markdown → editor markdown. */
export function parseMarkdown(text?: string | null): string {
  return (text ?? "")
    .replace(PLACEHOLDER, (_, id: string) => `:content{id=${id}}`)
    .replace(LINE_BREAK_TAG, "\n")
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

/**
 * Makes every "<" of editor markdown plain text, so no tag of any kind reaches the parser: texts are
 * written by workspace editors and shown in a page that holds the bridge. Line breaks are already
 * line breaks by now (`parseMarkdown`); the editor's underline mark stays. A "<" already escaped
 * stays as it is.
 */
export function escapeMarkup(editorMarkdown: string): string {
  let out = "";
  for (let i = 0; i < editorMarkdown.length; i++) {
    const ch = editorMarkdown[i];
    if (ch === "\\") {
      out += editorMarkdown.slice(i, i + 2);
      i++;
    } else if (ch === "<") {
      const mark = UNDERLINE_MARK.exec(editorMarkdown.slice(i, i + 4));
      if (mark) {
        out += mark[0];
        i += mark[0].length - 1;
      } else {
        out += "\\<";
      }
    } else {
      out += ch;
    }
  }
  return out;
}

/** The text shown when the markdown parser refuses a stored text: its words as written, line breaks kept. */
export function plainMarkdownText(text: string | null | undefined, dropPlaceholders: boolean): string {
  const lines = parseMarkdown(text);
  return dropPlaceholders ? dropContentDirectives(lines) : lines.replace(/:content\{id=([^}\n]*)\}/g, "{{content|$1}}");
}
