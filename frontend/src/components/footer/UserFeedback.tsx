// The feedback QR code in a popover above the footer: it closes by itself after a while, when the
// visitor moves on, on a tap outside and on a second tap of its button.
import { useEffect, useState, type RefObject } from "react";
import { Popover } from "@/components/overlays/Popover";
import { trackEvent } from "@/utils/analytics/userTracking";
import type { MediaWithUrl } from "@/src/types";
import { useScale } from "@/src/components/providers/DimensionsProvider";
import { useSession } from "@/src/components/providers/SessionContext";
import { SButton, SIcon, SImage, SText, SView, glassPanelStyle } from "@/src/components/scaled";
import { feedbackTimeout } from "@/src/utils/footer";

export const feedbackPrompt = "Scan with your device to provide feedback.";

export function UserFeedback({ qrCode, container }: { qrCode: MediaWithUrl; container: RefObject<HTMLElement | null> }) {
  const { status, routeSteps } = useSession();
  const scale = useScale();
  const [open, setOpen] = useState(false);

  useEffect(() => {
    if (!open) return;
    const timer = setTimeout(() => setOpen(false), feedbackTimeout);
    return () => clearTimeout(timer);
  }, [open]);
  // Moving on (Next, Back, the end of the session) closes it.
  useEffect(() => setOpen(false), [status, routeSteps]);

  const { borderRadius, ...glass } = glassPanelStyle(scale);
  return (
    <Popover
      open={open}
      onOpen={() => {
        setOpen(true);
        trackEvent("Feedback Opened", { status });
      }}
      onClose={() => setOpen(false)}
      hideClose
      portal={{ container }}
      positioning={{ placement: "top-start" }}
      contentProps={{ ...(glass as object), borderRadius: `${borderRadius * scale}px`, position: "relative", width: "auto" }}
      trigger={
        <SButton aria-label="Feedback">
          <SIcon value="chat" />
        </SButton>
      }
    >
      <SView p={30} gap={20} alignItems="center" w={300} data-testid="feedback-content">
        <SText fontStyle="italic" textAlign="center" fontSize={20}>
          {feedbackPrompt}
        </SText>
        <SImage src={qrCode.url} alt="" w={200} h={200} borderRadius={40} draggable={false} />
      </SView>
    </Popover>
  );
}
