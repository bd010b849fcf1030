import type { LayoutNode } from "@/src/utils/layoutNode";
import { resolveNode } from "@/src/utils/layoutNode";
import { ActionLayout } from "./ActionLayout";
import { ChildLayoutContext } from "./ChildLayout";
import { LayoutBoundary } from "./LayoutBoundary";
import { LayoutContainer } from "./LayoutContainer";
import { LayoutContent } from "./LayoutContent";
import { useLayoutMap } from "./useLayout";

export type LayoutProps = LayoutNode;

/** A node without action: its box around its content. */
export function DisplayLayout(node: LayoutNode) {
  return (
    <LayoutContainer style={node.style} type={node.type} keyPath={node.keyPath}>
      <LayoutContent {...node} />
    </LayoutContainer>
  );
}

function ResolvedLayout(props: LayoutProps) {
  const node = resolveNode(useLayoutMap(), props);
  return node.action ? <ActionLayout {...node} /> : <DisplayLayout {...node} />;
}

/**
 * Draws the node at `keyPath`: the stored layout of its last key with the passed properties over
 * it. An entry node (a path of one key) draws inside its own error boundary.
 */
export function Layout(props: LayoutProps) {
  if (String(props.keyPath).includes("/")) return <ResolvedLayout {...props} />;
  return (
    <ChildLayoutContext.Provider value={Layout}>
      <LayoutBoundary key={props.keyPath} keyPath={props.keyPath} style={props.style}>
        <ResolvedLayout {...props} />
      </LayoutBoundary>
    </ChildLayoutContext.Provider>
  );
}
