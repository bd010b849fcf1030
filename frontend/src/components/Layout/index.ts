// The layout engine: one node of a result layout tree and everything around it.
export { Layout, DisplayLayout, type LayoutProps } from "./Layout";
export { ActionLayout } from "./ActionLayout";
export { ActionIcon } from "./ActionIcon";
export { LayoutContainer } from "./LayoutContainer";
export { LayoutContent } from "./LayoutContent";
export { LayoutSwitch } from "./LayoutSwitch";
export { LayoutBoundary } from "./LayoutBoundary";
export { EmptyLayout, iconByLayoutType } from "./EmptyLayout";
export { layoutKinds, type LayoutKind, type LayoutKindTable } from "./layoutKinds";
export { useLayout, useLayoutMap, useParseText, type ParseText } from "./useLayout";
export { useLayoutItems, useResultTraitGroupsWithSelections } from "./useLayoutItems";
