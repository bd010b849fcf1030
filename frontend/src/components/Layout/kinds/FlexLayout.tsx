import { Fragment, useMemo } from "react";
import type { LayoutNode } from "@/src/utils/layoutNode";
import { parsePadding } from "@/src/utils/layoutStyle";
import { flexItemStyle, getFlexGrow, withItemStyles } from "@/src/utils/layoutKindRules";
import { SDivider } from "@/src/components/scaled/SDivider";
import { SView } from "@/src/components/scaled/SView";
import { EmptyLayout } from "../EmptyLayout";
import { ChildLayout } from "../ChildLayout";
import { useLayoutItems } from "../useLayoutItems";

/** Children in a row (or a column), with optional lines between neighbours. */
export function FlexLayout(node: LayoutNode) {
  const items = useMemo(() => withItemStyles(node.layouts, flexItemStyle(node.scroll)), [node.layouts, node.scroll]);
  const children = useLayoutItems(items, node.keyPath);
  if (children.length === 0) return <EmptyLayout type="flex" />;
  const direction = node.direction ?? "row";
  return (
    <SView
      direction={direction}
      alignItems={node.align}
      justifyContent={node.justify}
      gap={node.gap ?? 8}
      flexGrow={getFlexGrow(node.style, node.layouts)}
      overflow={node.scroll ? "auto" : "hidden"}
      minH={0}
      {...parsePadding(node)}
      data-layout="flex"
    >
      {children.map((child, i) => (
        <Fragment key={child.keyPath}>
          {node.divider && i > 0 && <SDivider vertical={direction === "row"} />}
          <ChildLayout {...child} playVideo={node.playVideo} />
        </Fragment>
      ))}
    </SView>
  );
}
