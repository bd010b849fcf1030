import type { LayoutNode } from "@/src/utils/layoutNode";
import { parsePadding } from "@/src/utils/layoutStyle";
import { getTitleText, getTraitValues, getTrait } from "@/src/utils/traits";
import { SMarkdown } from "@/src/components/scaled/SMarkdown";
import { SView } from "@/src/components/scaled/SView";
import { useVeltranoConfig } from "@/src/components/providers/VeltranoConfigProvider";

/** The markdown of a trait card: the value's subtitle as a bold heading, then its description. */
export function getTraitMarkdown(subtitle: string | undefined, description: string): string {
  return subtitle ? `## **${subtitle}**\n${description}` : description;
}

/** One value of a group: its subtitle and description. Nothing without a description. */
export function TraitLayout(node: LayoutNode) {
  const { templateDocs } = useVeltranoConfig();
  const group = typeof node.traitKey === "number" ? getTrait(templateDocs, node.traitKey) : undefined;
  const value = typeof node.valueIndex === "number" ? getTraitValues(group)[node.valueIndex] : undefined;
  const description = getTitleText(value?.description);
  if (!description) return null;
  return (
    <SView flexGrow={1} minH={0} {...parsePadding(node)} data-layout="trait">
      <SMarkdown value={getTraitMarkdown(getTitleText(value?.subtitle), description)} bodySize={18} />
    </SView>
  );
}
