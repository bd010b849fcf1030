import type { LayoutNode } from "@/src/utils/layoutNode";
import { layoutKinds } from "./layoutKinds";

/** The body of a node: the drawing of its kind, or nothing for a tool or an unknown kind. */
export function LayoutSwitch(node: LayoutNode) {
  const Kind = typeof node.type === "string" && Object.hasOwn(layoutKinds, node.type)
    ? layoutKinds[node.type as keyof typeof layoutKinds]
    : undefined;
  return Kind ? <Kind {...node} /> : null;
}
