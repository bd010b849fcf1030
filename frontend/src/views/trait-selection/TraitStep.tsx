// The step area: every question panel, the drop-down panel and the done panel, stacked in one place.
import { useEffect, useMemo, useState, type Dispatch, type SetStateAction } from "react";
import type { SessionTrait } from "@/types/common";
import { AnimationDuration } from "@/src/globals";
import { useSession } from "@/src/components/providers/SessionContext";
import { useVeltranoConfig } from "@/src/components/providers/VeltranoConfigProvider";
import { SView } from "@/src/components/scaled";
import { makeTraitPanels } from "@/src/utils/traits";
import { AnimatedPanel } from "./AnimatedPanel";
import { InputTraitSteps } from "./InputTraitSteps";
import { StepContent } from "./StepContent";
import { TraitSelectionDone } from "./TraitSelectionDone";

export interface TraitStepProps {
  selections: readonly SessionTrait[];
  setSelections: Dispatch<SetStateAction<SessionTrait[]>>;
}

/** The done panel's checkmark draws a moment after the panel has come in. */
function useDoneShown(): boolean {
  const { status, routeSteps } = useSession();
  const waiting = status === "active" && routeSteps.at(-1)?.type !== "trait";
  const [shown, setShown] = useState(false);
  useEffect(() => {
    if (!waiting) {
      setShown(false);
      return;
    }
    const timer = setTimeout(() => setShown(true), AnimationDuration.med);
    return () => clearTimeout(timer);
  }, [waiting]);
  return waiting && shown;
}

export function TraitStep({ selections, setSelections }: TraitStepProps) {
  const { templateDocs } = useVeltranoConfig();
  const { routeSteps } = useSession();
  const panels = useMemo(() => makeTraitPanels(templateDocs, routeSteps), [templateDocs, routeSteps]);
  const show = useDoneShown();
  const atLayout = routeSteps.at(-1)?.type === "layout";
  return (
    <SView flex={1} minW={0} position="relative" data-part="step-area">
      {panels.map((panel) => (
        <AnimatedPanel key={panel.key} position={panel.position} data-key={panel.key}>
          <StepContent
            group={panel.group}
            selections={selections}
            setSelections={setSelections}
          />
        </AnimatedPanel>
      ))}
      <InputTraitSteps />
      <AnimatedPanel position={atLayout ? "current" : "pending"} data-part="done-panel">
        <TraitSelectionDone show={show} />
      </AnimatedPanel>
    </SView>
  );
}
