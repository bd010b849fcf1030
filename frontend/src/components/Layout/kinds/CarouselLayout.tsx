import { useMemo } from "react";
import type { LayoutNode } from "@/src/utils/layoutNode";
import { carouselItemStyle, withItemStyles } from "@/src/utils/layoutKindRules";
import { SCarousel } from "@/src/components/scaled/SCarousel";
import { EmptyLayout } from "../EmptyLayout";
import { ChildLayout } from "../ChildLayout";
import { useLayoutItems } from "../useLayoutItems";

/** One page per child, swiped one at a time; pages fill the carousel and keep their videos behind the cover. */
export function CarouselLayout(node: LayoutNode) {
  const items = useMemo(() => withItemStyles(node.layouts, carouselItemStyle), [node.layouts]);
  const children = useLayoutItems(items, node.keyPath);
  if (children.length === 0) return <EmptyLayout type="carousel" />;
  return (
    <SCarousel>
      {children.map((child) => (
        <ChildLayout key={child.keyPath} {...child} style={{ ...child.style, height: "100%", width: "100%" }} />
      ))}
    </SCarousel>
  );
}
