// The question screen: progress on the left, the current question on the right, Back and Next
// below, the step's picture behind everything.
import { useMemo, useRef } from "react";
import { VELTRANO_DIMENSIONS } from "@/src/utils/helpers";
import { SView } from "@/src/components/scaled";
import { ActionButtonContainer, ActionButtons } from "@/src/components/action/ActionButtons";
import { useLayoutStepCheck, useTraitNavigation, useWorkingSelections } from "@/src/components/trait-selection/useTraits";
import { TraitBackgrounds, useBackgroundLayers } from "./TraitBackgrounds";
import { BackdropProvider, type ScreenBackdrop } from "./GlassBackdrop";
import { TraitProgressPanel } from "./TraitProgressPanel";
import { TraitStep } from "./TraitStep";

export function TraitSelectionView() {
  const [selections, setSelections] = useWorkingSelections();
  const { handleNext, handleBack, handleGoBackTo, nextDisabled, canGoBack } = useTraitNavigation(selections);
  useLayoutStepCheck();
  const nextProps = useMemo(() => ({ disabled: nextDisabled }), [nextDisabled]);
  const layers = useBackgroundLayers(selections);
  const screen = useRef<HTMLDivElement | null>(null);
  const backdrop = useMemo<ScreenBackdrop>(() => ({ layers, screen }), [layers]);
  const { width, height } = VELTRANO_DIMENSIONS.traits;
  return (
    <SView ref={screen} flex={1} w="100%" h="100%" alignItems="center" justifyContent="center" overflow="hidden" data-part="trait-selection">
      <TraitBackgrounds layers={layers} />
      <BackdropProvider value={backdrop}>
        <SView zIndex={3} gap={15}>
          <ActionButtonContainer />
          <SView direction="row" w={width} h={height} gap={15}>
            <TraitProgressPanel goBackTo={handleGoBackTo} w={350} />
            <TraitStep selections={selections} setSelections={setSelections} />
          </SView>
          <ActionButtons onNext={handleNext} onBack={canGoBack ? handleBack : undefined} nextProps={nextProps} />
        </SView>
      </BackdropProvider>
    </SView>
  );
}
