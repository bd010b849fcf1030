import { forwardRef } from "react";
import { SimpleGrid, type SimpleGridProps } from "./kit";
import { useScaleProps, type ScaleProps } from "./useScaleProps";
import { toPlainBox } from "@/components/base/plainStyle";

export type SGridProps = ScaleProps<SimpleGridProps>;

/** The columns of `columns` equal columns, as the kit grid writes them. */
export const gridColumns = (columns: number) => `repeat(${columns}, minmax(0, 1fr))`;

/**
 * The kit grid with gap and sizes in design units. A grid of a column count whose other props are
 * all plain CSS values draws as a plain element, as SView does.
 */
export const SGrid = forwardRef<HTMLDivElement, SGridProps>(function SGrid(props, ref) {
  const { styleProps, rest } = useScaleProps(props);
  const { columns, style, ...others } = rest;
  const plain = typeof columns === "number" && Number.isInteger(columns) && columns > 0
    ? toPlainBox({ display: "grid", ...styleProps, ...others, style: { gridTemplateColumns: gridColumns(columns), ...style } })
    : null;
  if (plain) return <div ref={ref} {...plain.element} style={plain.style} />;
  return <SimpleGrid ref={ref} {...styleProps} {...rest} />;
});
