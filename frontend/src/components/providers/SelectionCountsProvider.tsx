// Counts of the answers of every ended session since the page started (or since the facility
// changed), read by the "Frequently Selected" block of list questions.
import { createContext, useCallback, useContext, useMemo, useState, type ReactNode } from "react";
import type { SessionTrait } from "@/types/common";
import { addSelectionCounts, type SelectionCount } from "@/src/utils/selectionCounts";
import { useSessionConfig } from "./sessionConfig";

export type { SelectionCount } from "@/src/utils/selectionCounts";

export interface ISelectionCountsContext {
  selectionCounts: SelectionCount[];
  updateCounts: (selections: SessionTrait[]) => void;
}

export const SelectionCountsContext = createContext<ISelectionCountsContext>({
  selectionCounts: [],
  updateCounts: () => undefined,
});

export function SelectionCountsProvider({ children }: { children?: ReactNode }) {
  const { facilityId } = useSessionConfig();
  const [counts, setCounts] = useState<{ facilityId?: string; list: SelectionCount[] }>({ facilityId, list: [] });
  // Another facility: its counts start empty (set during render, so no screen sees the old ones).
  if (counts.facilityId !== facilityId) setCounts({ facilityId, list: [] });

  const updateCounts = useCallback((selections: SessionTrait[]) => {
    setCounts((current) => ({ ...current, list: addSelectionCounts(current.list, selections) }));
  }, []);

  const selectionCounts = counts.facilityId === facilityId ? counts.list : [];
  const value = useMemo(() => ({ selectionCounts, updateCounts }), [selectionCounts, updateCounts]);
  return <SelectionCountsContext.Provider value={value}>{children}</SelectionCountsContext.Provider>;
}

export function useSelectionCounts(): ISelectionCountsContext {
  return useContext(SelectionCountsContext);
}
