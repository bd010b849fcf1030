// A ligature of the icon font "Material Symbols Outlined".
import { Box, type BoxProps } from "@chakra-ui/react";
import { forwardRef } from "react";
import { fromSize, type IconSize } from "./iconSize";

export interface IconProps extends BoxProps {
  size?: IconSize | number | string;
}

export const Icon = forwardRef<HTMLSpanElement, IconProps>(function Icon(
  { size = "md", fontSize, className, style, ...rest },
  ref,
) {
  const px = fromSize((fontSize as unknown) ?? size);
  const fontSizeValue = typeof px === "number" ? `${px}px` : (px as string);
  return (
    <Box
      as="span"
      ref={ref}
      // The font's own sheet sets 24px on the class outside the library's layers, so the size
      // goes inline to win over it.
      style={{ fontSize: fontSizeValue, ...style }}
      className={className ? `material-symbols-outlined ${className}` : "material-symbols-outlined"}
      {...rest}
    />
  );
});
