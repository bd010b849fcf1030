import type { LayoutNode } from "@/src/utils/layoutNode";
import { SText } from "@/src/components/scaled/SText";
import { SView, type SViewProps } from "@/src/components/scaled/SView";
import { useVeltranoConfig } from "@/src/components/providers/VeltranoConfigProvider";

/** "Welcome" above the facility's company name. */
export function WelcomeUser(props: SViewProps) {
  const companyName = useVeltranoConfig().facility?.companyName;
  return (
    <SView gap={6} maxW={250} {...props}>
      <SText fontSize={25}>Welcome</SText>
      <SText fontSize={30} fontWeight="bold" lineHeight={1} lineClamp={2}>{companyName}</SText>
    </SView>
  );
}

export function GreetingLayout(_node: LayoutNode) {
  return <WelcomeUser data-layout="greeting" />;
}
