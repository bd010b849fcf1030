// A glass panel that slides between the three places a question can stand.
import { motion, useMotionValue, useTransform } from "motion/react";
import { useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { SCREEN_TRANSITION, panelPadding, panelRadius } from "@/src/globals";
import { useScale } from "@/src/components/providers/DimensionsProvider";
import { GlassPanel, type GlassPanelProps } from "@/src/components/scaled";
import type { StepPosition } from "@/src/utils/traits";
import { GlassBackdrop, GlassFrameProvider, type GlassFrame } from "./GlassBackdrop";
import { counterTransform } from "./glass";
import { SLIDE_SECONDS, panelTargets } from "./traitSelection";

export type AnimatedPanelProps = Omit<GlassPanelProps, "position"> & {
  position: StepPosition;
  children?: ReactNode;
};

/**
 * Slides to its position in half a second; a panel drawn for the first time starts there without
 * moving. Once left behind it stops being displayed after the slide. Its glass is a blurred copy
 * of the screen's background that counter-moves, so it stays lined up with the background.
 */
export function AnimatedPanel({ position, children, ...panel }: AnimatedPanelProps) {
  const scale = useScale();
  const [displayed, setDisplayed] = useState(position !== "complete");
  useEffect(() => {
    if (position !== "complete") {
      setDisplayed(true);
      return;
    }
    const timer = setTimeout(() => setDisplayed(false), SCREEN_TRANSITION);
    return () => clearTimeout(timer);
  }, [position]);

  const { zIndex, ...target } = panelTargets[position];
  const x = useMotionValue(target.x);
  const y = useMotionValue(target.y);
  const shrink = useMotionValue(target.scale);
  const counter = useTransform(() => counterTransform({ x: x.get(), y: y.get(), scale: shrink.get() }));
  const element = useRef<HTMLDivElement | null>(null);
  const frame = useMemo<GlassFrame>(() => ({ element, counter }), [counter]);
  return (
    <motion.div
      ref={element}
      data-position={position}
      initial={false}
      animate={target}
      transition={{ duration: SLIDE_SECONDS, ease: "easeInOut" }}
      style={{
        x,
        y,
        scale: shrink,
        position: "absolute",
        inset: 0,
        display: displayed ? "flex" : "none",
        zIndex,
        borderRadius: panelRadius * scale,
        willChange: "transform, opacity",
        // Only the question on screen takes taps; the others are on their way out or not there yet.
        pointerEvents: position === "current" ? "auto" : "none",
      }}
    >
      <GlassFrameProvider value={frame}>
        <GlassPanel
          flex={1}
          minW={0}
          p={panelPadding}
          pb={0}
          justifyContent="center"
          backdropFilter="none"
          overflow="hidden"
          {...panel}
        >
          <GlassBackdrop />
          {children}
        </GlassPanel>
      </GlassFrameProvider>
    </motion.div>
  );
}
