import { useMemo } from "react";
import type { MediaWithUrl } from "@/src/types";
import { useVeltranoConfig } from "@/src/components/providers/VeltranoConfigProvider";
import { getFeedbackQRCode } from "@/src/utils/footer";

/** The media document of the template's feedback QR code, when the template has it. */
export function useFeedbackQRCode(): MediaWithUrl | undefined {
  const { templateDocs } = useVeltranoConfig();
  return useMemo(() => getFeedbackQRCode(templateDocs), [templateDocs]);
}
