// An information icon that explains something: a tooltip, or a popover on touch devices.
import { Box, Text, type BoxProps } from "@chakra-ui/react";
import type { ReactNode } from "react";
import { InformationCircleIcon, Tooltip, isTouchDevice, type HeroIconProps } from "./foundation";
import { Popover, type PopoverProps } from "./Popover";

export interface HelpHoverProps extends Omit<BoxProps, "children"> {
  text: ReactNode;
  iconProps?: HeroIconProps;
  interactive?: boolean;
  positioning?: PopoverProps["positioning"];
}

export function HelpHover({ text, iconProps, interactive, positioning, ...rest }: HelpHoverProps) {
  const placed = { ...positioning, placement: positioning?.placement ?? "bottom" };
  if (interactive || isTouchDevice()) {
    return (
      <Box display="inline-flex" {...rest}>
        <Popover
          hideClose
          showArrow
          lazyMount
          autoFocus
          positioning={placed}
          trigger={
            <Box as="span" display="inline-flex" cursor="pointer" role="button" aria-label="Help">
              <InformationCircleIcon type="outline" {...iconProps} />
            </Box>
          }
        >
          <Box p="0.5rem" maxW="250px">
            {typeof text === "string" ? (
              <Text color="white" fontSize="sm">
                {text}
              </Text>
            ) : (
              text
            )}
          </Box>
        </Popover>
      </Box>
    );
  }
  return (
    <Box display="inline-flex" {...rest}>
      <Tooltip content={text} openDelay={0} positioning={placed} contentProps={{ width: "250px", mt: "0.5rem" }}>
        <Box as="span" display="inline-flex" cursor="help">
          <InformationCircleIcon type="outline" size="md" {...iconProps} />
        </Box>
      </Tooltip>
    </Box>
  );
}
