// The step area: every question panel, the drop-down panel and the done panel, stacked in one place.
import { memo, useEffect, useMemo, useRef, useState, type Dispatch, type SetStateAction } from "react";
import isEqual from "lodash-es/isEqual";
import type { SessionTrait } from "@/types/common";
import { AnimationDuration } from "@/src/globals";
import { useSession } from "@/src/components/providers/SessionContext";
import { useVeltranoConfig } from "@/src/components/providers/VeltranoConfigProvider";
import { SView } from "@/src/components/scaled";
import { getPanelAnswers, makeTraitPanels, type IFormStep, type StepPosition, type TraitWithValues } from "@/src/utils/traits";
import { AnimatedPanel } from "./AnimatedPanel";
import { InputTraitSteps } from "./InputTraitSteps";
import { StepContent, type StepContentProps } from "./StepContent";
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

/**
 * Each panel's share of the working selections, keeping the previous list of a panel while its
 * content is the same, so a tap redraws only the panel whose answers changed.
 */
function usePanelAnswers(panels: IFormStep[], selections: readonly SessionTrait[]): Map<number, SessionTrait[]> {
  const previous = useRef(new Map<number, SessionTrait[]>());
  return useMemo(() => {
    const next = new Map<number, SessionTrait[]>();
    for (const panel of panels) {
      const answers = getPanelAnswers(panel.group, selections);
      const before = previous.current.get(panel.key);
      next.set(panel.key, before && isEqual(before, answers) ? before : answers);
    }
    previous.current = next;
    return next;
  }, [panels, selections]);
}

interface QuestionPanelProps {
  panelKey: number;
  position: StepPosition;
  group: TraitWithValues;
  answers: SessionTrait[];
  setSelections: Dispatch<SetStateAction<SessionTrait[]>>;
  getLanguageValue: StepContentProps["getLanguageValue"];
}

const QuestionPanel = memo(function QuestionPanel({ panelKey, position, group, answers, setSelections, getLanguageValue }: QuestionPanelProps) {
  return (
    <AnimatedPanel position={position} data-key={panelKey}>
      <StepContent group={group} answers={answers} setSelections={setSelections} getLanguageValue={getLanguageValue} />
    </AnimatedPanel>
  );
});

const DonePanel = memo(function DonePanel({ position, show }: { position: StepPosition; show: boolean }) {
  return (
    <AnimatedPanel position={position} data-part="done-panel">
      <TraitSelectionDone show={show} />
    </AnimatedPanel>
  );
});

export function TraitStep({ selections, setSelections }: TraitStepProps) {
  const { templateDocs } = useVeltranoConfig();
  const { routeSteps, getLanguageValue } = useSession();
  const panels = useMemo(() => makeTraitPanels(templateDocs, routeSteps), [templateDocs, routeSteps]);
  const answers = usePanelAnswers(panels, selections);
  const show = useDoneShown();
  const atLayout = routeSteps.at(-1)?.type === "layout";
  return (
    <SView flex={1} minW={0} position="relative" data-part="step-area">
      {panels.map((panel) => (
        <QuestionPanel
          key={panel.key}
          panelKey={panel.key}
          position={panel.position}
          group={panel.group}
          answers={answers.get(panel.key)!}
          setSelections={setSelections}
          getLanguageValue={getLanguageValue}
        />
      ))}
      <InputTraitSteps />
      <DonePanel position={atLayout ? "current" : "pending"} show={show} />
    </SView>
  );
}
