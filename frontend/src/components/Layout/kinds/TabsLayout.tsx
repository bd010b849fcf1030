import { useMemo, useState } from "react";
import type { LayoutNode } from "@/src/utils/layoutNode";
import { parsePadding } from "@/src/utils/layoutStyle";
import { getTabCaption, tabsItemStyle, withItemStyles } from "@/src/utils/layoutKindRules";
import { SText } from "@/src/components/scaled/SText";
import { SView } from "@/src/components/scaled/SView";
import { useScaledTheme } from "@/src/components/scaled/theme";
import { EmptyLayout } from "../EmptyLayout";
import { ChildLayout } from "../ChildLayout";
import { useLayoutItems } from "../useLayoutItems";
import { useParseText } from "../useLayout";

/** The theme's fast duration: indicators and panels fade over it. */
const fade = "opacity 150ms";
const line = "1px solid rgba(255, 255, 255, 0.10)";

/**
 * Captions in a bar above (horizontal) or left of (vertical) the panels. Every panel is drawn at
 * once, the selected one opaque on top; only the selected panel plays its videos, so hidden tabs
 * stay silent in an open dialog. The first tab is selected whenever the node comes onto the screen.
 */
export function TabsLayout(node: LayoutNode) {
  const items = useMemo(() => withItemStyles(node.layouts, tabsItemStyle), [node.layouts]);
  const children = useLayoutItems(items, node.keyPath);
  const parse = useParseText();
  const { color } = useScaledTheme();
  const [selected, setSelected] = useState(0);
  if (children.length === 0) return <EmptyLayout type="tabs" />;
  const horizontal = node.orientation === "horizontal";
  const current = Math.min(selected, children.length - 1);

  return (
    <SView flexGrow={1} minH={0} gap={20} direction={horizontal ? "column" : "row"} {...parsePadding(node)} data-layout="tabs">
      <SView
        direction={horizontal ? "row" : "column"}
        flexShrink={0}
        {...(horizontal ? { h: 100 } : { w: 180 })}
        data-part="tab-bar"
      >
        {children.map((child, i) => {
          const active = i === current;
          return (
            <SView
              key={child.keyPath}
              role="tab"
              aria-selected={active}
              cursor="pointer"
              direction={horizontal ? "column" : "row"}
              alignItems="stretch"
              justifyContent="space-between"
              gap={10}
              onClick={() => setSelected(i)}
              data-part="tab"
            >
              <SText fontSize={16} py={10} flexShrink={1} color={active ? color.primary : "white"}>
                {getTabCaption(child, parse)}
              </SText>
              <SView
                alignItems="center"
                justifyContent="center"
                {...(horizontal ? { borderBottom: line, h: 3 } : { borderRight: line, w: 3 })}
              >
                <SView
                  {...(horizontal ? { h: 3, w: 100 } : { h: 50, w: 3 })}
                  borderRadius={5}
                  // The workspace's colour as a value, not a token: the indicator stays a plain box.
                  style={{ background: color.primary }}
                  opacity={active ? 1 : 0}
                  transition={fade}
                  data-part="tab-indicator"
                />
              </SView>
            </SView>
          );
        })}
        <SView flex={1} justifyContent="flex-end" alignItems="flex-end">
          <SView {...(horizontal ? { borderBottom: line, w: "100%" } : { borderRight: line, h: "100%" })} />
        </SView>
      </SView>
      <SView flex={1} minH={0} minW={0} data-part="tab-panels">
        {children.map((child, i) => {
          const active = i === current;
          return (
            <SView
              key={child.keyPath}
              position="absolute"
              inset={0}
              alignItems="stretch"
              justifyContent="center"
              opacity={active ? 1 : 0}
              zIndex={active ? 1 : 0}
              pointerEvents={active ? "auto" : "none"}
              transition={fade}
              aria-hidden={!active}
              data-part="tab-panel"
            >
              <ChildLayout {...child} playVideo={!!node.playVideo && active} />
            </SView>
          );
        })}
      </SView>
    </SView>
  );
}
