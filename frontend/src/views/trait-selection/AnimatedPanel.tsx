// A glass panel that slides between the three places a question can stand.
import { motion } from "motion/react";
import { useEffect, useState, type ReactNode } from "react";
import { SCREEN_TRANSITION, panelPadding, panelRadius } from "@/src/globals";
import { useScale } from "@/src/components/providers/DimensionsProvider";
import { GlassPanel, type GlassPanelProps } from "@/src/components/scaled";
import type { StepPosition } from "@/src/utils/traits";
import { SLIDE_SECONDS, panelTargets } from "./traitSelection";

export type AnimatedPanelProps = Omit<GlassPanelProps, "position"> & {
  position: StepPosition;
  children?: ReactNode;
};

/**
 * Slides to its position in half a second; a panel drawn for the first time starts there without
 * moving. Once left behind it stops being displayed after the slide.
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
  return (
    <motion.div
      data-position={position}
      initial={false}
      animate={target}
      transition={{ duration: SLIDE_SECONDS, ease: "easeInOut" }}
      style={{
        position: "absolute",
        inset: 0,
        display: displayed ? "flex" : "none",
        zIndex,
        backdropFilter: "blur(10px)",
        WebkitBackdropFilter: "blur(10px)",
        borderRadius: panelRadius * scale,
        // Only the question on screen takes taps; the others are on their way out or not there yet.
        pointerEvents: position === "current" ? "auto" : "none",
      }}
    >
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
        {children}
      </GlassPanel>
    </motion.div>
  );
}
