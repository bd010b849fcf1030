// A segmented switch: one segment per option, the chosen one filled.
import { Flex, chakra, type FlexProps, type HTMLChakraProps } from "@chakra-ui/react";
import { startCase } from "lodash-es";
import { borderRadiusMap, type RadiusKey } from "../theme/tokens";
import { useColorMode } from "../overlays/foundation";
import { InputContainer, type InputContainerProps } from "./InputContainer";

export type ToggleOption = string | { value: string; label?: string };

export interface ToggleButtonProps extends Omit<InputContainerProps, "onChange"> {
  options: ToggleOption[];
  value?: string;
  onChange?: (value: string) => void;
  buttonProps?: HTMLChakraProps<"button">;
  containerProps?: Omit<FlexProps, "borderRadius"> & { borderRadius?: RadiusKey };
}

const toOption = (option: ToggleOption) =>
  typeof option === "string" ? { value: option, label: startCase(option) } : { value: option.value, label: option.label ?? startCase(option.value) };

/** A segment's radius: 2px less than the container's. */
export function getSegmentRadius(containerRadius: RadiusKey): string {
  const px = parseFloat(borderRadiusMap[containerRadius] ?? "0");
  return `${Math.max(px - 2, 0)}px`;
}

export function ToggleButton({ options, value, onChange, buttonProps, containerProps, ...containerRest }: ToggleButtonProps) {
  const { theme } = useColorMode();
  const { borderRadius = "sm", ...rowProps } = containerProps ?? {};
  const hoverBg = theme === "light" ? "primary.200" : "primary.700";
  return (
    <InputContainer {...containerRest}>
      <Flex
        borderWidth="1px"
        borderColor="gray.300"
        borderRadius={borderRadius}
        py="0.25rem"
        px="0.125rem"
        {...rowProps}
      >
        {options.map(toOption).map((option) => {
          const selected = option.value === value;
          return (
            <chakra.button
              key={option.value}
              type="button"
              aria-pressed={selected}
              py="0.5rem"
              px="1rem"
              mx="0.125rem"
              borderRadius={getSegmentRadius(borderRadius)}
              textStyle="bodySmall"
              cursor="pointer"
              bg={selected ? "primary.500" : "transparent"}
              color={selected ? "white" : "inherit"}
              _hover={selected ? undefined : { bg: hoverBg }}
              onClick={(event) => {
                event.stopPropagation();
                onChange?.(option.value);
              }}
              {...buttonProps}
            >
              {option.label}
            </chakra.button>
          );
        })}
      </Flex>
    </InputContainer>
  );
}
