// Scaled wrappers of the layout's media components: design-unit sizes become their height and width.
import type { ComponentType } from "react";
import { useScaleProps, type DefaultScaleProps } from "./useScaleProps";
import type { ScaledStyleProps } from "./scaleProps";

export type MediaKind = "image" | "pdf" | "video";

/** Which converted props a media component of each kind receives. */
export function toMediaProps(kind: MediaKind, styleProps: ScaledStyleProps): Record<string, string | number> {
  const { h, w, ...others } = styleProps;
  const sized: Record<string, string | number> = {};
  if (h !== undefined) sized.height = String(h);
  if (w !== undefined) sized.width = String(w);
  return kind === "image" ? { ...others, ...sized } : sized;
}

type MediaProps = { mediaId: string; height?: string | number; width?: string | number };

/** Builds `SMediaImage`, `SMediaPDF` or `SMediaVideo` over the layout's media component. */
export function makeScaledMedia<P extends MediaProps>(Media: ComponentType<P>, kind: MediaKind) {
  type Props = Omit<P, "height" | "width"> & DefaultScaleProps;
  function ScaledMedia(props: Props) {
    const { styleProps, rest } = useScaleProps(props as Props & DefaultScaleProps);
    return <Media {...(rest as unknown as P)} {...toMediaProps(kind, styleProps)} />;
  }
  ScaledMedia.displayName = `SMedia${kind === "pdf" ? "PDF" : kind[0].toUpperCase() + kind.slice(1)}`;
  return ScaledMedia;
}
