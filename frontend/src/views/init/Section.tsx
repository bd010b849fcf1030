// A titled part of the settings panel: a round icon badge and the title over the content.
import type { ReactNode } from "react";
import { Flex, Text, type FlexProps } from "@/components/base";
import { Circle } from "@/components/auth/Circle";

export interface SectionProps extends Omit<FlexProps, "title"> {
  title: string;
  icon: ReactNode;
}

export function Section({ title, icon, children, ...props }: SectionProps) {
  return (
    <Flex direction="column" gap="20px" overflow="hidden" minH={0} {...props}>
      <Flex gap="12px" align="center" flexShrink={0}>
        <Circle size="38px" flexShrink={0} bg="rgba(255, 255, 255, 0.20)" display="flex" alignItems="center" justifyContent="center">
          {icon}
        </Circle>
        <Text textStyle="h4">{title}</Text>
      </Flex>
      {children}
    </Flex>
  );
}
