import { forwardRef } from "react";
import { SimpleGrid, type SimpleGridProps } from "./kit";
import { useScaleProps, type ScaleProps } from "./useScaleProps";

export type SGridProps = ScaleProps<SimpleGridProps>;

/** The kit grid with gap and sizes in design units. */
export const SGrid = forwardRef<HTMLDivElement, SGridProps>(function SGrid(props, ref) {
  const { styleProps, rest } = useScaleProps(props);
  return <SimpleGrid ref={ref} {...styleProps} {...rest} />;
});
