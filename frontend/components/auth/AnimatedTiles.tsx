// The illustration beside the sign-in card: three pictures that fade in, two of them drifting.
import { useEffect, useRef, type RefObject } from "react";
import { motion } from "motion/react";
import { DRIFT_TICK_MS, driftOffsetAt, driftSteps, type Drift } from "./pixelDrift";
import { Box, Text } from "@/components/base";

const entrance = (delay: number) => ({
  initial: { opacity: 0, scale: 0.8 },
  animate: { opacity: 1, scale: 1 },
  transition: { delay },
});

const picture = { position: "absolute", pointerEvents: "auto" } as const;

// Out by 5 pixels over 40 % of the cycle, held until 80 %, back by the end (the sideways drift's
// last 0.1 s rests).
const driftUp: Drift = { px: -5, cycleMs: 2000, outAt: 0.4, backFrom: 0.8 };
const driftRight: Drift = { px: 5, cycleMs: 1600, outAt: 0.375, backFrom: 0.75, homeAt: 0.9375 };

type DriftingRef = { drift: Drift; axis: "x" | "y"; ref: RefObject<HTMLDivElement | null> };

/**
 * Moves the elements through their drifts' pixel steps, cycle after cycle, by their transforms
 * alone, all on one timer so that the page draws one frame for all of them.
 */
function usePixelDrifts(drifting: DriftingRef[]) {
  useEffect(() => {
    const plans = drifting.map((d) => ({ ...d, steps: driftSteps(d.drift), shown: Number.NaN }));
    const start = performance.now();
    const tick = () => {
      const now = performance.now() - start;
      for (const plan of plans) {
        const offset = driftOffsetAt(plan.steps, plan.drift.cycleMs, now);
        if (offset === plan.shown || !plan.ref.current) continue;
        plan.shown = offset;
        plan.ref.current.style.transform = plan.axis === "x" ? `translateX(${offset}px)` : `translateY(${offset}px)`;
      }
    };
    tick();
    const timer = setInterval(tick, DRIFT_TICK_MS);
    return () => clearInterval(timer);
    // The drifts are constants of the screen.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
}

export const TAGLINE = "Every visit, made personal.";

export function AnimatedTiles() {
  const up = useRef<HTMLDivElement>(null);
  const right = useRef<HTMLDivElement>(null);
  usePixelDrifts([
    { drift: driftUp, axis: "y", ref: up },
    { drift: driftRight, axis: "x", ref: right },
  ]);
  return (
    <Box width="700px" height="500px" overflow="hidden" display={{ base: "none", xl: "flex" }} flexDirection="column" justifyContent="flex-end">
      <Box position="relative" flex="1">
        <motion.img
          src="/common/login/login-base.svg"
          alt=""
          draggable={false}
          style={{ ...picture, bottom: 10, left: 80, width: 400, height: 320 }}
          {...entrance(0.3)}
          whileHover={{ scale: 1.1 }}
        />
        {/* The drifting pictures move by transform on layers of their own, in whole-pixel steps: a
            5-pixel drift needs a handful of frames a cycle, not sixty a second, and no layout or
            repaint of the page around them. */}
        <Box ref={up} style={{ ...picture, left: 40, bottom: 280, width: 250, height: 133 }}>
          <motion.img src="/common/login/login-1.svg" alt="" draggable={false} style={{ width: "100%", height: "100%" }} {...entrance(0.6)} />
        </Box>
        <Box ref={right} style={{ ...picture, bottom: 70, left: 400, width: 250, height: 335 }}>
          <motion.img src="/common/login/login-2.svg" alt="" draggable={false} style={{ width: "100%", height: "100%" }} {...entrance(0.7)} />
        </Box>
      </Box>
      <motion.div initial={{ opacity: 0, scale: 0.8, y: -40 }} animate={{ opacity: 1, scale: 1, y: 0 }} transition={{ delay: 0.8 }}>
        <Text textStyle="h1" textAlign="center" whiteSpace="nowrap">
          {TAGLINE}
        </Text>
      </motion.div>
    </Box>
  );
}
