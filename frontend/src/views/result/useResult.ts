// The result screen's layout and background. Both keep the last value found, so the screen keeps
// showing them while it fades out after Back or the end of the session.
import { useRef } from "react";
import type { MediaWithUrl } from "@/src/types";
import type { LayoutNode } from "@/src/utils/layoutNode";
import { useSession } from "@/src/components/providers/SessionContext";
import { useLayoutMap } from "@/src/components/Layout/useLayout";
import { useCurrentBackgrounds } from "@/src/components/trait-selection/useTraits";
import { getResultLayout } from "./resultLayout";

/** Keeps the last defined value it was given. */
function useKept<T>(value: T | undefined): T | undefined {
  const kept = useRef<T | undefined>(undefined);
  if (value !== undefined) kept.current = value;
  return kept.current;
}

/** The layout node of the current layout step; the last one seen once the step is gone. */
export function useResultLayout(): LayoutNode | undefined {
  const layoutMap = useLayoutMap();
  const { routeSteps } = useSession();
  const fresh = getResultLayout(layoutMap, routeSteps);
  const kept = useRef<LayoutNode | undefined>(undefined);
  // A new object each drawing would redraw the whole tree: keep the node while its source stays.
  const source = useRef<{ layoutMap: unknown; key: string } | undefined>(undefined);
  if (fresh && (source.current?.key !== fresh.keyPath || source.current.layoutMap !== layoutMap)) {
    source.current = { layoutMap, key: fresh.keyPath };
    kept.current = fresh;
  }
  return kept.current;
}

/** The picture behind the result: the current background of the steps taken; the last one found once they have none. */
export function useResultBackground(): MediaWithUrl | undefined {
  return useKept(useCurrentBackgrounds().at(-1));
}
