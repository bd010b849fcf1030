import { forwardRef } from "react";
import { Flex, type FlexProps } from "./kit";
import { useScaleProps, type ScaleProps } from "./useScaleProps";

export type SViewProps = ScaleProps<FlexProps>;

/** A column box sized in design units. */
export const SView = forwardRef<HTMLDivElement, SViewProps>(function SView(props, ref) {
  const { styleProps, rest } = useScaleProps(props);
  return <Flex ref={ref} direction="column" position="relative" {...styleProps} {...rest} />;
});
