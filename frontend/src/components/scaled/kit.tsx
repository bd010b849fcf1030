// The kit components the scaled primitives wrap, gathered in one place.
export { Box, Flex, Image, SimpleGrid, Text, Button } from "@/components/base";
export type { BoxProps, FlexProps, ImageProps, SimpleGridProps, TextProps, ButtonProps } from "@/components/base";
export { Dialog as KitDialog, type DialogProps as KitDialogProps } from "@/components/overlays/Dialog";
export { Select as KitSelect, type SelectProps as KitSelectProps } from "@/components/form/Select";
export { CheckBox as KitCheckBox, type CheckBoxProps as KitCheckBoxProps } from "@/components/form/CheckBox";
export { KitIcon } from "@/components/KitIcon";
export { forceDark } from "@/components/theme";
