// The Back/Next row below the visitor screens' panels, and its empty twin that keeps the same
// height above them.
import { memo } from "react";
import { ChevronLeftIcon, ChevronRightIcon } from "@/components/icons";
import { SButton, SView, type SButtonProps, type SViewProps } from "@/src/components/scaled";

/** Height of the buttons row, in design units. */
export const actionRowHeight = 45;

export type ActionButtonContainerProps = SViewProps;

/** The buttons row with nothing in it: 45 high, items centred, spread to both ends. */
export function ActionButtonContainer(props: ActionButtonContainerProps) {
  return <SView direction="row" h={actionRowHeight} flexShrink={0} align="center" justify="space-between" {...props} />;
}

export interface ActionButtonsProps extends ActionButtonContainerProps {
  onBack?: () => void;
  onNext?: () => void;
  /** Laid over Back's own settings. */
  backProps?: Partial<SButtonProps>;
  /** Laid over Next's own settings (`disabled` among them). */
  nextProps?: Partial<SButtonProps>;
}

/** Back on the left when `onBack` is given (else a placeholder keeps Next right), Next on the right. */
export const ActionButtons = memo(function ActionButtons({ onBack, onNext, backProps, nextProps, ...row }: ActionButtonsProps) {
  return (
    <ActionButtonContainer {...row}>
      {onBack ? (
        <SButton
          variant="outline"
          h={actionRowHeight}
          bg="rgba(255, 255, 255, 0.24)"
          LeftIcon={ChevronLeftIcon}
          onClick={onBack}
          {...backProps}
        >
          Back
        </SButton>
      ) : (
        <SView data-part="back-placeholder" />
      )}
      {onNext && (
        <SButton
          h={actionRowHeight}
          bg="white"
          color="black"
          _hover={{ bg: "#FFFFFFDD" }}
          RightIcon={ChevronRightIcon}
          onClick={onNext}
          {...nextProps}
        >
          Next
        </SButton>
      )}
    </ActionButtonContainer>
  );
});
