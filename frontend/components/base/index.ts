export { Box, Flex, SimpleGrid, Spacer, Image, Divider } from "./layout";
export type { BoxProps, FlexProps, SimpleGridProps, SpacerProps, ImageProps, DividerProps } from "./layout";
export { Text, TextWithTooltip, isTruncated, type TextProps } from "./Text";
export { Icon, type IconProps } from "./Icon";
export { fromSize, type IconSize } from "./iconSize";
export { Tooltip, tooltipContentStyle, type TooltipProps } from "./Tooltip";
export { Button, IconButton, buttonColors, type ButtonProps, type IconButtonProps, type ButtonVariant } from "./Button";
export { Panel, usePanelProps, type PanelProps } from "./Panel";
export { Portal, PortalContext, type PortalProps } from "./Portal";
