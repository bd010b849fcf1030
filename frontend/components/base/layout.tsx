// Thin wrappers over the library's layout components: ref and every prop forwarded, no defaults. A
// box or flex whose props are all plain CSS values draws as a plain element with an inline style:
// a screen's first drawing holds hundreds of them, and the design system's runtime style sheets
// cost most of it.
import {
  Box as LibBox,
  Flex as LibFlex,
  SimpleGrid as LibSimpleGrid,
  Spacer as LibSpacer,
  Image as LibImage,
  Separator,
  type BoxProps,
  type FlexProps,
  type SimpleGridProps,
  type SpacerProps,
  type ImageProps,
  type SeparatorProps,
} from "@chakra-ui/react";
import { forwardRef } from "react";
import { toPlainBox } from "./plainStyle";

export type { BoxProps, FlexProps, SimpleGridProps, SpacerProps, ImageProps };
export type DividerProps = SeparatorProps;

export const Box = forwardRef<HTMLDivElement, BoxProps>(function Box(props, ref) {
  const plain = toPlainBox(props as Record<string, unknown>);
  if (plain) return <div ref={ref} {...plain.element} style={plain.style} />;
  return <LibBox ref={ref} {...props} />;
});

export const Flex = forwardRef<HTMLDivElement, FlexProps>(function Flex(props, ref) {
  const plain = toPlainBox({ display: "flex", ...(props as Record<string, unknown>) });
  if (plain) return <div ref={ref} {...plain.element} style={plain.style} />;
  return <LibFlex ref={ref} {...props} />;
});

export const SimpleGrid = forwardRef<HTMLDivElement, SimpleGridProps>(function SimpleGrid(props, ref) {
  return <LibSimpleGrid ref={ref} {...props} />;
});

export const Spacer = forwardRef<HTMLDivElement, SpacerProps>(function Spacer(props, ref) {
  return <LibSpacer ref={ref} {...props} />;
});

export const Image = forwardRef<HTMLImageElement, ImageProps>(function Image(props, ref) {
  return <LibImage ref={ref} {...props} />;
});

/** A horizontal rule; `orientation="vertical"` draws a vertical one. */
export const Divider = forwardRef<HTMLDivElement, DividerProps>(function Divider(props, ref) {
  return <Separator ref={ref} {...props} />;
});
