import { forwardRef } from "react";
import { Flex, type FlexProps } from "./kit";
import { useScaleProps, type ScaleProps } from "./useScaleProps";
import { toPlainBox } from "@/components/base/plainStyle";

export type SViewProps = ScaleProps<FlexProps>;

/**
 * A column box sized in design units. A box whose props are all plain CSS values draws as a plain
 * element with an inline style (the first drawing of a screen holds hundreds of boxes, and the
 * design system's runtime style sheets cost most of it); any other goes through the kit's Flex.
 */
export const SView = forwardRef<HTMLDivElement, SViewProps>(function SView(props, ref) {
  const { styleProps, rest } = useScaleProps(props);
  const plain = toPlainBox({ display: "flex", flexDirection: "column", position: "relative", ...styleProps, ...rest });
  if (plain) return <div ref={ref} {...plain.element} style={plain.style} />;
  return <Flex ref={ref} direction="column" position="relative" {...styleProps} {...rest} />;
});
