import { useMemo } from "react";
import type { LayoutNode } from "@/src/utils/layoutNode";
import { parsePadding } from "@/src/utils/layoutStyle";
import { gridItemStyle, withItemStyles } from "@/src/utils/layoutKindRules";
import { SGrid } from "@/src/components/scaled/SGrid";
import { EmptyLayout } from "../EmptyLayout";
import { ChildLayout } from "../ChildLayout";
import { useLayoutItems } from "../useLayoutItems";

/** Children in equal columns, row after row. */
export function GridLayout(node: LayoutNode) {
  const items = useMemo(() => withItemStyles(node.layouts, gridItemStyle(node.itemHeight)), [node.layouts, node.itemHeight]);
  const children = useLayoutItems(items, node.keyPath);
  if (children.length === 0) return <EmptyLayout type="grid" />;
  const gap = node.gap ?? 8;
  return (
    <SGrid columns={node.columnCount ?? 2} gap={gap} flex={1} minH={0} {...parsePadding(node)} data-layout="grid">
      {children.map((child) => (
        <ChildLayout key={child.keyPath} {...child} playVideo={node.playVideo} />
      ))}
    </SGrid>
  );
}
