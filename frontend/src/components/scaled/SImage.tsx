import { forwardRef } from "react";
import { Image, type ImageProps } from "./kit";
import { useScaleProps, type ScaleProps } from "./useScaleProps";

export type SImageProps = ScaleProps<ImageProps>;

/** The kit image with sizes in design units. */
export const SImage = forwardRef<HTMLImageElement, SImageProps>(function SImage(props, ref) {
  const { styleProps, rest } = useScaleProps(props);
  return <Image ref={ref} {...styleProps} {...rest} />;
});
