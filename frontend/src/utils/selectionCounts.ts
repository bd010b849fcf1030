// Counts of answers over the ended sessions of this page. Answers are matched by question title
// and value title; the value id is not compared.
import type { SessionTrait } from "@/types/common";

export type SelectionCount = SessionTrait & { count: number };

/** Position of the first entry with the same `groupTitle` and `title` as `selection`, else -1. */
export function getSelectionIndex(list: readonly SessionTrait[], selection: SessionTrait): number {
  return list.findIndex((s) => s.groupTitle === selection.groupTitle && s.title === selection.title);
}

/** `counts` with each of `selections` counted once more, in order; new answers are appended. */
export function addSelectionCounts(
  counts: readonly SelectionCount[],
  selections: readonly SessionTrait[],
): SelectionCount[] {
  const next = counts.map((c) => ({ ...c }));
  for (const selection of selections) {
    const index = getSelectionIndex(next, selection);
    if (index === -1) next.push({ ...selection, count: 1 });
    else next[index].count += 1;
  }
  return next;
}
