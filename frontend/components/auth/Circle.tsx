import { forwardRef } from "react";
import { Box, type BoxProps } from "@/components/base";

export interface CircleProps extends BoxProps {
  size?: BoxProps["width"];
}

/** A round box as wide as it is high. */
export const Circle = forwardRef<HTMLDivElement, CircleProps>(function Circle({ size, ...rest }, ref) {
  return <Box ref={ref} width={size} height={size} borderRadius="50%" {...rest} />;
});
