// Stand-in for the question screen's Back/Next row until that row is shared.
import type { ReactNode } from "react";
import { SButton } from "@/src/components/scaled/SButton";
import { SIcon } from "@/src/components/scaled/SIcon";
import { SView } from "@/src/components/scaled/SView";

export function ActionButtonContainer({ children }: { children?: ReactNode }) {
  return <SView direction="row" h={45} alignItems="center" justifyContent="space-between">{children}</SView>;
}

export function ActionButtons({ onBack }: { onBack?: () => void }) {
  return (
    <ActionButtonContainer>
      {onBack ? (
        <SButton h={45} variant="outline" bg="rgba(255, 255, 255, 0.24)" onClick={onBack} gap={8}>
          <SIcon value="chevron-left" />
          Back
        </SButton>
      ) : <SView />}
    </ActionButtonContainer>
  );
}
