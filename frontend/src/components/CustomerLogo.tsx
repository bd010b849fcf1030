// The customer's logo at the top left of every screen but the attract screen of a kiosk with a
// facility (whose greeting stands there instead).
import { useSession } from "@/src/components/providers/SessionContext";
import { useVeltranoConfig } from "@/src/components/providers/VeltranoConfigProvider";
import { SImage, SText, SView, type SViewProps } from "@/src/components/scaled";
import { brandingBadge, getLogoPlan, productLogo } from "@/src/utils/footer";

/** Placement props given here are laid over its own. */
export function CustomerLogo(props: SViewProps) {
  const { status, getLanguageValue } = useSession();
  const { facility, workspace, templateDocs } = useVeltranoConfig();
  const plan = getLogoPlan(status, facility, workspace, templateDocs, getLanguageValue);
  if (plan.kind === "none") return null;
  return (
    <SView data-testid="customer-logo" position="absolute" left={40} top={40} gap={10} zIndex={2} alignItems="flex-start" {...props}>
      {plan.text && <SText fontSize={17}>{plan.text}</SText>}
      {plan.kind === "customer" ? (
        <SView gap={27} alignItems="flex-start">
          <SImage src={plan.image} alt="" h={40} w="auto" draggable={false} />
          {plan.badge && <SImage src={brandingBadge} alt="" h={25} w="auto" draggable={false} />}
        </SView>
      ) : (
        <SImage src={productLogo} alt="" h={40} w="auto" draggable={false} />
      )}
    </SView>
  );
}
