// A container's children and the answered groups, as the layout components read them.
import { useEffect, useMemo, useRef } from "react";
import { useVeltranoConfig } from "@/src/components/providers/VeltranoConfigProvider";
import { useTraitsWithSelections } from "@/src/components/trait-selection/useTraits";
import { getFilledTraitMap, type TraitWithSelections } from "@/src/utils/traits";
import { expandLayoutItems, keepLongest, orAllValuesAnswered } from "@/src/utils/layoutItems";
import type { LayoutNode } from "@/src/utils/layoutNode";

const noAnswers: never[] = [];

/**
 * The groups of the completed steps with the visitor's answers. The component keeps the longest
 * list it has seen, so a screen fading out after Back still shows what it showed; with no answered
 * group at all, every group of the template counts as answered with all of its values.
 */
export function useResultTraitGroupsWithSelections(): TraitWithSelections[] {
  const { templateDocs } = useVeltranoConfig();
  const fresh = useTraitsWithSelections();
  const kept = useRef<readonly TraitWithSelections[]>(noAnswers);
  kept.current = keepLongest(fresh, kept.current);
  const longest = kept.current;
  return useMemo(() => orAllValuesAnswered(longest, getFilledTraitMap(templateDocs)), [longest, templateDocs]);
}

/** The children of a container at `keyPath`, each ready to hand to `Layout`; none without template documents. */
export function useLayoutItems(items: unknown, keyPath: string): LayoutNode[] {
  const { templateDocs } = useVeltranoConfig();
  const answered = useResultTraitGroupsWithSelections();
  const { children, skipped } = useMemo(() => {
    if (!templateDocs) return { children: [], skipped: [] };
    return expandLayoutItems(items, keyPath, {
      layoutMap: templateDocs.template?.layoutMap,
      traitMap: getFilledTraitMap(templateDocs),
      answered,
    });
  }, [items, keyPath, templateDocs, answered]);

  useEffect(() => {
    for (const entry of skipped) {
      if (entry.reason === "invalid") console.warn("Invalid layout item:", entry.item);
      else console.warn(`Layout ${entry.keyPath} is not drawn: it already holds itself`);
    }
  }, [skipped]);

  return children;
}
