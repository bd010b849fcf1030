import { useState, type ComponentType } from "react";
import type { TraitValue } from "@/types/common";
import { KitIcon } from "@/components/KitIcon";
import { ChevronRightIcon } from "@/components/icons";
import type { LayoutNode } from "@/src/utils/layoutNode";
import { parsePadding } from "@/src/utils/layoutStyle";
import { getSelectedTraitCaption } from "@/src/utils/layoutKindRules";
import { getFirstSelectedValue, getTitleText, getTraitValues, isValueSelected } from "@/src/utils/traits";
import { SButton } from "@/src/components/scaled/SButton";
import { SDialog } from "@/src/components/scaled/SDialog";
import { SGrid } from "@/src/components/scaled/SGrid";
import { SIconCircle } from "@/src/components/scaled/SIconCircle";
import { SMarkdown } from "@/src/components/scaled/SMarkdown";
import { SText } from "@/src/components/scaled/SText";
import { SView } from "@/src/components/scaled/SView";
import { useScale } from "@/src/components/providers/DimensionsProvider";
import { useResultTraitGroupsWithSelections } from "../useLayoutItems";

/** The colour of a value the visitor did not choose. */
export const unselectedColor = "#C5C5C588";

/** "Learn More" for a value with a title and a description: opens the description in a dialog. */
export function LearnMore({ value }: { value: TraitValue }) {
  const scale = useScale();
  const [open, setOpen] = useState(false);
  const title = getTitleText(value.title);
  const description = getTitleText(value.description);
  if (!title || !description) return null;
  return (
    <>
      <SButton borderRadius={4} flexShrink={0} gap={4} onClick={() => setOpen(true)}>
        Learn More
        <ChevronRightIcon size={20 * scale} />
      </SButton>
      <SDialog open={open} onClose={() => setOpen(false)} w={800} p={50} title={title}>
        {open && <SMarkdown value={description} noScroll />}
      </SDialog>
    </>
  );
}

type BadgeIcon = ComponentType<{ color?: string; size?: number }>;
const badgeIcons = new Map<string, BadgeIcon>();

/** One component per illustration key, so a badge keeps its drawing between renders. */
function kitIconComponent(key: string): BadgeIcon {
  let icon = badgeIcons.get(key);
  if (!icon) {
    icon = ({ color, size }) => <KitIcon type={key} color={color} size={size} />;
    badgeIcons.set(key, icon);
  }
  return icon;
}

/** The visitor's answer to one question: a list of all values (multi-choice) or the chosen one. */
export function SelectedTraitLayout(node: LayoutNode) {
  const groups = useResultTraitGroupsWithSelections();
  const group = groups.find((candidate) => candidate.step?.key === node.traitGroupKey);
  if (!group) return null;
  const caption = getSelectedTraitCaption(getTitleText(node.groupTitle), getTitleText(group.title), group.isMulti);
  const answers = group.selected ?? [];
  const padding = parsePadding(node);

  if (group.isMulti) {
    return (
      <SView gap={5} {...padding} data-layout="selected-trait">
        <SText fontSize={12} fontWeight="bold">{caption}</SText>
        <SGrid columns={2} gap={5}>
          {getTraitValues(group).map((value, i) => (
            <SText key={value.id ?? i} fontSize={13} color={isValueSelected(value, answers) ? "#FFFFFF" : unselectedColor}>
              {`• ${getTitleText(value.title) ?? ""}`}
            </SText>
          ))}
        </SGrid>
      </SView>
    );
  }

  const value = getFirstSelectedValue(group, answers);
  if (!value) return null;
  const icon = value.icon || group.icon || "stack";
  const ValueIcon = kitIconComponent(icon);
  return (
    <SView direction="row" alignItems="center" gap={10} justifyContent="space-between" {...padding} data-layout="selected-trait">
      <SView direction="row" alignItems="center" gap={10} minW={0}>
        <SIconCircle Icon={ValueIcon} size={38} />
        <SView gap={2} flexShrink={1} minW={0}>
          <SText fontSize={13}>{caption}</SText>
          <SText fontSize={20} fontWeight="bold" lineClamp={1}>{getTitleText(value.title)}</SText>
        </SView>
      </SView>
      {node.learnMore && <LearnMore value={value} />}
    </SView>
  );
}
