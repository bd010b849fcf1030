// "Are you still there?": opened after five minutes without input in a session.
import { ChevronLeftIcon, ChevronRightIcon } from "@/components/icons";
import { Flex } from "@chakra-ui/react";
import { SButton } from "@/src/components/scaled/SButton";
import { SDialog } from "@/src/components/scaled/SDialog";
import { SText } from "@/src/components/scaled/SText";
import { useScale } from "@/src/components/providers/DimensionsProvider";
import { useSessionConfig } from "./sessionConfig";

export const timeoutTexts = {
  title: "Are you still there?",
  body: "If so, please continue your session.",
  end: "END",
  continue: "CONTINUE",
} as const;

export interface TimeoutDialogProps {
  open: boolean;
  onEnd: () => void;
  onContinue: () => void;
  onDismiss: () => void;
}

export function TimeoutDialog({ open, onEnd, onContinue, onDismiss }: TimeoutDialogProps) {
  const { primaryColor } = useSessionConfig();
  const scale = useScale();
  return (
    <SDialog open={open} onClose={onDismiss} w={500}>
      <Flex direction="column" align="center" p={`${40 * scale}px`} gap={`${40 * scale}px`}>
        <SText fontSize={50} textAlign="center">
          {timeoutTexts.title}
        </SText>
        <SText w={320} fontSize={30} textAlign="center">
          {timeoutTexts.body}
        </SText>
        <Flex direction="row" alignSelf="stretch" justify="space-between">
          <SButton variant="outline" LeftIcon={ChevronLeftIcon} onClick={onEnd}>
            {timeoutTexts.end}
          </SButton>
          <SButton variant="solid" bg={primaryColor} color="black" RightIcon={ChevronRightIcon} onClick={onContinue}>
            {timeoutTexts.continue}
          </SButton>
        </Flex>
      </Flex>
    </SDialog>
  );
}
