// Text snippets are referenced from layout texts as "{{content|<id>}}".
import type { MultiLanguageString } from "@/types/common";

const placeholderPattern = /\{\{(.+?)\}\}/g;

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
