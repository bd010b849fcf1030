// A labelled column: the label row (label, help icon, required mark, actions), then the control.
import { Flex, Spacer, type FlexProps } from "@chakra-ui/react";
import { forwardRef, isValidElement, type ReactNode } from "react";
import { HelpHover } from "../overlays/HelpHover";
import { ExclamationCircleIcon, Text, Tooltip } from "../overlays/foundation";

export interface InputContainerProps extends Omit<FlexProps, "label"> {
  label?: ReactNode;
  helpHover?: string;
  labelActions?: ReactNode;
  required?: boolean;
  isError?: boolean;
}

export const InputContainer = forwardRef<HTMLDivElement, InputContainerProps>(function InputContainer(
  { label, helpHover, labelActions, required, isError, children, ...rest },
  ref,
) {
  return (
    <Flex ref={ref} direction="column" gap="0.5rem" {...rest}>
      {isValidElement(label) ? (
        label
      ) : label !== undefined && label !== null && label !== false && label !== "" ? (
        <Flex data-label-row gap="0.5rem" align="center" color={isError ? "danger.500" : undefined}>
          <Text textStyle="bodySmall" opacity={0.7}>
            {label}
          </Text>
          {helpHover && <HelpHover text={helpHover} iconProps={{ size: "sm" }} />}
          {required && (
            <Tooltip content="This field is required">
              <ExclamationCircleIcon type="outline" size="sm" aria-label="This field is required" />
            </Tooltip>
          )}
          <Spacer />
          {labelActions}
        </Flex>
      ) : null}
      {children}
    </Flex>
  );
});
