import { LeaveIcon } from "@/components/icons";
import { useSession } from "@/src/components/providers/SessionContext";
import { useTimeout } from "@/src/components/providers/TimeoutProvider";
import { SButton } from "@/src/components/scaled";
import { useScaledTheme } from "@/src/components/scaled/theme";
import { isEndSessionHighlighted } from "@/src/utils/footer";

/** Ends the session; stands out in the primary colour once the visitor has gone quiet. */
export function EndSessionButton() {
  const { endSession, routeSteps } = useSession();
  const { isIdle } = useTimeout();
  const { color } = useScaledTheme();
  const highlighted = isEndSessionHighlighted(isIdle, routeSteps);
  return (
    <SButton
      LeftIcon={LeaveIcon}
      data-highlighted={highlighted || undefined}
      {...(highlighted ? { bg: color.primary, color: "black", _hover: { bg: color.primary } } : {})}
      onClick={() => endSession("early-button")}
    >
      End Session
    </SButton>
  );
}
