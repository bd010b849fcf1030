// A group of radio buttons in a row or a column.
import { Flex, RadioGroup as LibRadioGroup, type TextProps } from "@chakra-ui/react";
import { startCase } from "lodash-es";
import { forwardRef, type ReactNode } from "react";

export type RadioOption = { value: string; label?: ReactNode };

export interface RadioGroupProps extends Omit<LibRadioGroup.RootProps, "onChange" | "value"> {
  options: RadioOption[];
  value?: string | null;
  onChange?: (value: string) => void;
  horizontal?: boolean;
  textProps?: TextProps;
}

export const RadioGroup = forwardRef<HTMLDivElement, RadioGroupProps>(function RadioGroup(
  { options, value, onChange, horizontal, textProps, onValueChange, ...rest },
  ref,
) {
  return (
    <LibRadioGroup.Root
      ref={ref}
      colorPalette="primary"
      size="md"
      value={value ?? null}
      onValueChange={(details) => {
        onValueChange?.(details);
        if (details.value !== null) onChange?.(details.value);
      }}
      {...rest}
    >
      <Flex
        direction={horizontal ? "row" : "column"}
        width={horizontal ? "100%" : undefined}
        gap={horizontal ? "1rem" : "0.5rem"}
        align={horizontal ? undefined : "flex-start"}
        justify={horizontal ? "flex-end" : undefined}
      >
        {options.map((option) => (
          <LibRadioGroup.Item key={option.value} value={option.value} cursor="pointer">
            <LibRadioGroup.ItemHiddenInput />
            <LibRadioGroup.ItemIndicator />
            <LibRadioGroup.ItemText {...(textProps as object)}>{option.label ?? startCase(option.value)}</LibRadioGroup.ItemText>
          </LibRadioGroup.Item>
        ))}
      </Flex>
    </LibRadioGroup.Root>
  );
});
