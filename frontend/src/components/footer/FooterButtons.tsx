// The footer of the question and result screens: settings and feedback on the left, the layout
// shortcut and "End Session" on the right.
import { useRef } from "react";
import { useSession } from "@/src/components/providers/SessionContext";
import { useVeltranoConfig } from "@/src/components/providers/VeltranoConfigProvider";
import { SView } from "@/src/components/scaled";
import { getFooterButtons, getShortcutKeyPath } from "@/src/utils/footer";
import { EndSessionButton } from "./EndSessionButton";
import { SettingsButton } from "./SettingsButton";
import { ShortcutButton } from "./ShortcutButton";
import { UserFeedback } from "./UserFeedback";
import { useFeedbackQRCode } from "./useFeedbackQRCode";

export function FooterButtons() {
  const { status, preview } = useSession();
  const { templateDocs, event } = useVeltranoConfig();
  const qrCode = useFeedbackQRCode();
  const left = useRef<HTMLDivElement>(null);
  const buttons = getFooterButtons({
    status,
    preview,
    hasFeedback: !!qrCode,
    hasEvent: !!event,
    hasShortcut: getShortcutKeyPath(templateDocs) !== undefined,
  });
  if (!buttons.length) return null;
  return (
    <>
      <SView ref={left} data-testid="footer-left" direction="row" position="absolute" bottom={40} left={40} gap={15} zIndex={2}>
        {buttons.includes("settings") && <SettingsButton />}
        {buttons.includes("feedback") && qrCode && <UserFeedback qrCode={qrCode} container={left} />}
      </SView>
      <SView data-testid="footer-right" direction="row" position="absolute" bottom={40} right={40} gap={15} zIndex={2}>
        {buttons.includes("shortcut") && <ShortcutButton />}
        <EndSessionButton />
      </SView>
    </>
  );
}
