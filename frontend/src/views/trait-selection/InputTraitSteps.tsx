// The drop-down questions that stand together in one panel and move on by themselves.
import { memo, useEffect, useState } from "react";
import type { TemplateRoute } from "@/types/common";
import { SCREEN_TRANSITION } from "@/src/globals";
import { useSession } from "@/src/components/providers/SessionContext";
import { useVeltranoConfig } from "@/src/components/providers/VeltranoConfigProvider";
import { SDropdown, SText, SView } from "@/src/components/scaled";
import { useDropdownChoices, useSelectGroups, type DropdownChoices } from "@/src/components/trait-selection/useTraits";
import {
  getAnswerOptions, getInputTraitTitle, getLeadOptions, getSelectPanelState, getShownLeadValue,
  type SelectPanelState, type TraitWithSelections,
} from "@/src/utils/traits";
import { AnimatedPanel } from "./AnimatedPanel";

export const SELECT_PLACEHOLDER = "Select an item";

interface RowProps {
  row: TraitWithSelections;
  disabled: boolean;
  choices: DropdownChoices;
}

/** An answer row: the group's values by their title texts. */
export function TraitSelect({ row, disabled, choices }: RowProps) {
  return (
    <SDropdown
      options={getAnswerOptions(row)}
      value={row.selected[0]?.title ?? null}
      placeholder={SELECT_PLACEHOLDER}
      disabled={disabled}
      fullWidth
      portal
      onChange={(text) => typeof text === "string" && choices.chooseAnswerText(row, text)}
    />
  );
}

/** A lead-field row: Yes/No for the flags, else the values' texts, written on the lead. */
export function LeadField({ row, disabled, choices }: RowProps) {
  const { session } = useSession();
  return (
    <SDropdown
      options={getLeadOptions(row)}
      value={getShownLeadValue(row, session?.lead) ?? null}
      placeholder={SELECT_PLACEHOLDER}
      disabled={disabled}
      fullWidth
      portal
      onChange={(option) => typeof option === "string" && choices.chooseLeadOption(row, option)}
    />
  );
}

export const InputTrait = memo(function InputTrait(props: RowProps) {
  return (
    <SView h={100} gap={10} flexShrink={0} data-part="input-trait">
      <SText fontSize={30}>{getInputTraitTitle(props.row)}</SText>
      <SView w={200}>{props.row.leadField ? <LeadField {...props} /> : <TraitSelect {...props} />}</SView>
    </SView>
  );
});

type PanelState = SelectPanelState & { routeSteps: readonly TemplateRoute[] };

/** The drop-down panel: where it stands follows the route; its rows stay while it slides away. */
export const InputTraitSteps = memo(function InputTraitSteps() {
  const { templateDocs } = useVeltranoConfig();
  const { routeSteps } = useSession();
  const run = useSelectGroups();
  const choices = useDropdownChoices();

  // Decided at each new route, from the previous decision.
  const [panel, setPanel] = useState<PanelState>(() => ({
    ...getSelectPanelState({ position: "pending", stepCount: 0 }, templateDocs, routeSteps),
    routeSteps,
  }));
  if (panel.routeSteps !== routeSteps) {
    setPanel({ ...getSelectPanelState(panel, templateDocs, routeSteps), routeSteps });
  }

  const current = panel.position === "current";
  const [held, setHeld] = useState<TraitWithSelections[]>(current ? run : []);
  useEffect(() => {
    if (current) {
      setHeld(run);
      return;
    }
    const timer = setTimeout(() => setHeld([]), SCREEN_TRANSITION);
    return () => clearTimeout(timer);
  }, [current, run]);
  const rows = current ? run : held;

  return (
    <AnimatedPanel position={panel.position} data-part="select-panel">
      <SView gap={30} data-part="select-rows">
        {rows.map((row, index) => (
          <InputTrait key={`${row.step.key}-${index}`} row={row} disabled={!current || index !== rows.length - 1} choices={choices} />
        ))}
      </SView>
    </AnimatedPanel>
  );
});
