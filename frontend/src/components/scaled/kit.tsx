// The kit components the scaled primitives wrap, gathered in one place.
import type { ComponentType, ReactNode } from "react";
import { Checkbox, Select, createListCollection } from "@chakra-ui/react";

export { Box, Flex, Image, SimpleGrid, Text, Button } from "@/components/base";
export type { BoxProps, FlexProps, ImageProps, SimpleGridProps, TextProps, ButtonProps } from "@/components/base";
export { Dialog as KitDialog, type DialogProps as KitDialogProps } from "@/components/overlays/Dialog";
export { forceDark } from "@/components/theme";

export type SelectOption = string | { value: string; label?: string };

export interface KitSelectProps {
  options: SelectOption[];
  value?: string;
  onChange?: (value: string) => void;
  placeholder?: string;
  disabled?: boolean;
  fullWidth?: boolean;
  [key: string]: unknown;
}

export function KitSelect({ options, value, onChange, placeholder = "Select option", disabled, fullWidth, ...rest }: KitSelectProps) {
  const collection = createListCollection({
    items: options.map((o) => (typeof o === "string" ? { value: o, label: o } : { value: o.value, label: o.label ?? o.value })),
  });
  return (
    <Select.Root
      collection={collection}
      value={value ? [value] : []}
      onValueChange={(e) => onChange?.(e.value[0])}
      disabled={disabled}
      width={fullWidth ? "100%" : "250px"}
      {...rest}
    >
      <Select.HiddenSelect />
      <Select.Control>
        <Select.Trigger>
          <Select.ValueText placeholder={placeholder} />
        </Select.Trigger>
        <Select.IndicatorGroup><Select.Indicator /></Select.IndicatorGroup>
      </Select.Control>
      <Select.Positioner>
        <Select.Content>
          {collection.items.map((item) => (
            <Select.Item item={item} key={item.value}>
              {item.label}
              <Select.ItemIndicator />
            </Select.Item>
          ))}
        </Select.Content>
      </Select.Positioner>
    </Select.Root>
  );
}

export interface KitCheckBoxProps {
  checked?: boolean | "indeterminate";
  onChange?: (checked: boolean | "indeterminate") => void;
  children?: ReactNode;
  labelProps?: Record<string, unknown>;
  [key: string]: unknown;
}

export function KitCheckBox({ checked, onChange, children, labelProps, ...rest }: KitCheckBoxProps) {
  return (
    <Checkbox.Root
      colorPalette="gray"
      cursor="pointer"
      checked={checked}
      onCheckedChange={(e) => onChange?.(e.checked)}
      onClick={(e) => e.stopPropagation()}
      {...rest}
    >
      <Checkbox.HiddenInput />
      <Checkbox.Control cursor="pointer"><Checkbox.Indicator /></Checkbox.Control>
      {children !== undefined && <Checkbox.Label {...labelProps}>{children}</Checkbox.Label>}
    </Checkbox.Root>
  );
}

/** Illustration icon by key. Draws an empty square of the given size until the icon set is available. */
export const KitIcon: ComponentType<{ type: string; width?: number | string; height?: number | string }> = ({ width, height }) => (
  <span data-kit-icon="" style={{ display: "inline-block", width, height }} />
);

