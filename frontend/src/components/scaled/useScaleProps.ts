import { useScale } from "@/src/components/providers/DimensionsProvider";
import { convertScaleProps, type DefaultScaleProps } from "./scaleProps";

export type { DefaultScaleProps, ScaleProps, ScaledStyleProps } from "./scaleProps";

/** The props of a scaled primitive, split into converted style props and everything else. */
export function useScaleProps<P extends DefaultScaleProps>(props: P) {
  return convertScaleProps(props, useScale());
}
