// The template's layouts and texts as the engine's components read them.
import { useCallback } from "react";
import type { ILayout, MultiLanguageString } from "@/types/common";
import { useVeltranoConfig } from "@/src/components/providers/VeltranoConfigProvider";
import { useSession } from "@/src/components/providers/SessionContext";
import { getStoredLayout, type LayoutMap } from "@/src/utils/layoutNode";
import { fillPlaceholders } from "@/src/utils/templatePlaceholders";

const noLayouts: LayoutMap = {};

/** The template's layout map; empty without template documents. */
export function useLayoutMap(): LayoutMap {
  return useVeltranoConfig().templateDocs?.template?.layoutMap ?? noLayouts;
}

/** The stored layout of a key; none for 0 or a key the map lacks. */
export function useLayout(key: number | null | undefined): ILayout | undefined {
  return getStoredLayout(useLayoutMap(), key);
}

export type ParseText = (text: MultiLanguageString | null | undefined) => string;

/** The text parser: the session language's text with its snippet placeholders filled. */
export function useParseText(): ParseText {
  const content = useVeltranoConfig().templateDocs?.content;
  const { language } = useSession();
  return useCallback((text) => fillPlaceholders(text, language, content), [language, content]);
}
