import { forwardRef } from "react";
import { useScale } from "@/src/components/providers/DimensionsProvider";
import { panelRadius } from "@/src/globals";
import { SView, type SViewProps } from "./SView";

export { panelRadius };

const RING =
  "linear-gradient(175deg, rgba(171, 171, 171, 1) 0%, rgba(64, 64, 64, .2) 15%, rgba(64, 64, 64, .2) 85%, rgba(163, 163, 163, 1) 100%)";

export interface GlassPanelRing {
  borderRadius?: number;
  borderWidth?: number;
  borderColor?: string;
}

/** Style props of the translucent blurred panel with its gradient ring, at a scale factor. */
export function glassPanelStyle(scale: number, { borderRadius = panelRadius, borderWidth = 1, borderColor }: GlassPanelRing = {}) {
  return {
    overflow: "auto",
    background: "rgba(0, 0, 0, 0.3)",
    backdropFilter: "blur(10px)",
    boxShadow: "0px 1px 4px 0px rgba(0, 0, 0, 0.06)",
    borderRadius,
    _before: {
      content: '""',
      position: "absolute",
      inset: 0,
      padding: `${borderWidth * scale}px`,
      borderRadius: `${borderRadius * scale}px`,
      background: borderColor ?? RING,
      mask: "linear-gradient(#fff 0 0) content-box, linear-gradient(#fff 0 0)",
      WebkitMask: "linear-gradient(#fff 0 0) content-box, linear-gradient(#fff 0 0)",
      maskComposite: "exclude",
      WebkitMaskComposite: "xor",
      zIndex: -1,
      pointerEvents: "none",
    },
  };
}

export type GlassPanelProps = Omit<SViewProps, "borderColor"> & { borderColor?: string };

/** An `SView` drawn as a glass panel; its border props shape only the ring. */
export const GlassPanel = forwardRef<HTMLDivElement, GlassPanelProps>(function GlassPanel(
  { borderColor, borderRadius, borderWidth, ...props },
  ref,
) {
  const scale = useScale();
  const { borderRadius: radius, ...style } = glassPanelStyle(scale, { borderColor, borderRadius, borderWidth });
  return <SView ref={ref} {...(style as object)} borderRadius={radius} {...props} />;
});
