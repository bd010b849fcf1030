// Text snippets are referenced from layout texts as "{{content|<id>}}": a type and an id between
// "{{" and the nearest "}}" on the same line.
import type { IContent, Language, MultiLanguageString } from "@/types/common";

const placeholderPattern = /\{\{(.*?)\}\}/g;

/** The snippet ids named in one text (every language entry), each once, in order of appearance. */
export function getContentIds(text: MultiLanguageString | string | undefined | null): string[] {
  if (!text) return [];
  const entries = typeof text === "string" ? [text] : Object.values(text).filter((v): v is string => typeof v === "string");
  const ids: string[] = [];
  for (const entry of entries) {
    for (const [, inside] of entry.matchAll(placeholderPattern)) {
      const [kind, id] = inside.split("|");
      if (kind === "content" && id && !ids.includes(id)) ids.push(id);
    }
  }
  return ids;
}

/**
 * The text of `language` with every placeholder filled: a content placeholder becomes the text of
 * its snippet in that language (not filled again), every other one, and one whose snippet is
 * missing, becomes "". No text, or none in that language, gives "".
 */
export function fillPlaceholders(
  text: MultiLanguageString | null | undefined,
  language: Language,
  snippets: readonly IContent[] | null | undefined,
): string {
  const entry = text && typeof text === "object" ? text[language] : undefined;
  if (typeof entry !== "string") return "";
  return entry.replace(placeholderPattern, (_, inside: string) => {
    const [kind, id] = inside.split("|");
    if (kind !== "content" || !id) return "";
    const value = snippets?.find((snippet) => snippet?.id === id)?.value?.[language];
    return typeof value === "string" ? value : "";
  });
}
