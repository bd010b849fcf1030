import { SText, SView } from "@/src/components/scaled";
import { AnimatedCheckmark } from "@/src/components/action/AnimatedCheckmark";

export const DONE_TEXT = "Generating Your Experience";

/** The panel shown once the questions are over, while the result screen is prepared. */
export function TraitSelectionDone({ show }: { show: boolean }) {
  return (
    <SView flex={1} alignItems="center" justifyContent="center" gap={32} data-part="done">
      <AnimatedCheckmark checked={show} size={200} />
      <SText fontWeight="bold" fontSize={32}>{DONE_TEXT}</SText>
    </SView>
  );
}
