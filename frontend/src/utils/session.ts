// Pure helpers of the visitor session: title texts, answer records, draft merges and the first
// step of a session. No React here; the session provider adapts them.
import { mergeObjects } from "@/utils/helpers";
import type {
  DraftSession, Language, MultiLanguage, SessionTrait, TemplateRoute, TraitValue,
} from "@/types/common";
import type { TemplateDocs } from "@/src/types";

export type GetLanguageValue = <T>(value?: MultiLanguage<T> | null) => T | undefined;

/** The `language` entry of a multi-language value; nothing when the value or the entry is missing. */
export function getLanguageValue<T>(value: MultiLanguage<T> | null | undefined, language: Language = "en"): T | undefined {
  return value?.[language] ?? undefined;
}

/** The answer record of `value` in the question titled `groupTitle`. */
export function makeSelection(
  value: TraitValue,
  groupTitle: MultiLanguage<string> | null | undefined,
  languageValue: GetLanguageValue,
): SessionTrait {
  return {
    groupTitle: languageValue(groupTitle) ?? "",
    traitId: value.id,
    title: languageValue(value.title) ?? "",
  };
}

/** Deep merge of `update` into `draft`: objects key by key, lists and plain values replaced. */
export function mergeDraftSession(draft: DraftSession | undefined, update: DraftSession): DraftSession {
  if (!draft) return update;
  return mergeObjects<DraftSession>(draft, update);
}

export type SessionStart =
  | { kind: "no-documents" }
  | { kind: "no-routing" }
  | { kind: "no-root-key" }
  | { kind: "start"; step: TemplateRoute };

/** What a tap on the attract screen does with these template documents. */
export function planSessionStart(templateDocs: TemplateDocs | null | undefined): SessionStart {
  if (!templateDocs) return { kind: "no-documents" };
  const root = templateDocs.template.routing;
  if (!root) return { kind: "no-routing" };
  if (root.key === undefined || root.key === null) return { kind: "no-root-key" };
  return { kind: "start", step: { key: root.key, type: root.type } };
}
