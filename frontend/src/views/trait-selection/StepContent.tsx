// One question in its panel: title, help line with "Select all", and the answers.
import { memo, type Dispatch, type SetStateAction } from "react";
import type { SessionTrait } from "@/types/common";
import { SCheckbox, SText, SView } from "@/src/components/scaled";
import { useAnswerToggles } from "@/src/components/trait-selection/useTraits";
import { getSelectAllState, type TraitWithValues } from "@/src/utils/traits";
import { TraitGridSelector, type TraitSelectorProps } from "./TraitGridSelector";
import { TraitListSelector } from "./TraitListSelector";
import { getHelpText, getQuestionTitle } from "./traitSelection";

/** A list for `displayType` "list", a grid for anything else. */
export function TraitSelector(props: TraitSelectorProps) {
  return props.group.displayType === "list" ? <TraitListSelector {...props} /> : <TraitGridSelector {...props} />;
}

interface HelpSelectProps {
  group: TraitWithValues;
  answers: readonly SessionTrait[];
  onSelectAll: () => void;
}

export function HelpSelect({ group, answers, onSelectAll }: HelpSelectProps) {
  return (
    <SView direction="row" justifyContent="space-between" alignItems="center" gap={10}>
      <SView flex={1} minW={0}>
        <SText fontSize={18} fitToWidth="100%" fitToHeight={25}>{getHelpText(group)}</SText>
      </SView>
      {group.isMulti && (
        <SCheckbox checked={getSelectAllState(group, answers)} onChange={() => onSelectAll()}>
          Select all
        </SCheckbox>
      )}
    </SView>
  );
}

export interface StepContentProps {
  group: TraitWithValues;
  /** This question's share of the working selections, a new list only when its content changes. */
  answers: SessionTrait[];
  setSelections: Dispatch<SetStateAction<SessionTrait[]>>;
  /** The session's text reader (one function for the page's life). */
  getLanguageValue: TraitSelectorProps["getLanguageValue"];
}

/**
 * One question: drawn again only when its group or its answers change. It reads nothing from the
 * session itself, so a step taken elsewhere (Next, Back) does not draw every question again.
 */
export const StepContent = memo(function StepContent({ group, answers, setSelections, getLanguageValue }: StepContentProps) {
  const { onSelect, onSelectAll } = useAnswerToggles(group, setSelections);
  return (
    <SView gap={10} flex={1} minH={0} overflow="hidden" data-part="question">
      <SView gap={5} flexShrink={0}>
        <SText fontSize={35}>{getQuestionTitle(group)}</SText>
        <HelpSelect group={group} answers={answers} onSelectAll={onSelectAll} />
      </SView>
      <TraitSelector group={group} getLanguageValue={getLanguageValue} onSelect={onSelect} selections={answers} />
    </SView>
  );
});
