// A checkmark drawn stroke by stroke: the short stroke, then the long one, at one pen speed.
import { motion } from "motion/react";
import type { SVGProps } from "react";
import { useScale } from "@/src/components/providers/DimensionsProvider";

const SHORT = { from: [2, 12], to: [10, 19] } as const;
const LONG = { from: [10, 19], to: [22, 5] } as const;
const strokeLength = ({ from, to }: { from: readonly number[]; to: readonly number[] }) =>
  Math.hypot(to[0] - from[0], to[1] - from[1]);

/** How `duration` (ms) is shared between the two strokes: by their lengths. */
export function getCheckmarkTimings(duration: number): { short: number; long: number } {
  const short = strokeLength(SHORT);
  const share = short / (short + strokeLength(LONG));
  return { short: duration * share, long: duration * (1 - share) };
}

/** A stroke shows at the moment it starts and grows at an even pace. */
const draw = (delay: number, duration: number) => ({
  strokeDashoffset: { delay: delay / 1000, duration: duration / 1000, ease: "linear" as const },
  opacity: { delay: delay / 1000, duration: 0 },
});

/**
 * A stroke drawn by sliding one dash along it: the dash is the stroke's length and the gap twice
 * that, so no second dash (with its round cap) ever shows at the far end.
 */
function strokeStates(length: number) {
  return {
    dash: `${length} ${2 * length}`,
    drawn: { strokeDashoffset: 0, opacity: 1 },
    gone: { strokeDashoffset: length, opacity: 0 },
  };
}
const shortStroke = strokeStates(strokeLength(SHORT));
const longStroke = strokeStates(strokeLength(LONG));

const pathOf = ({ from, to }: { from: readonly number[]; to: readonly number[] }) => `M${from[0]} ${from[1]} L${to[0]} ${to[1]}`;

export type AnimatedCheckmarkProps = Omit<SVGProps<SVGSVGElement>, "ref" | "onAnimationStart" | "onDrag" | "onDragEnd" | "onDragStart" | "onAnimationEnd"> & {
  checked: boolean;
  /** Side in design units. */
  size?: number;
  /** Milliseconds for both strokes together. */
  duration?: number;
};

export function AnimatedCheckmark({ checked, size = 24, duration = 500, stroke = "white", ...svg }: AnimatedCheckmarkProps) {
  const scale = useScale();
  const side = size * scale;
  const { short, long } = getCheckmarkTimings(duration);
  return (
    <svg
      width={side}
      height={side}
      viewBox="0 0 24 24"
      fill="none"
      stroke={stroke}
      strokeWidth={2}
      strokeLinecap="round"
      data-checked={checked ? "true" : "false"}
      aria-hidden
      {...svg}
    >
      <motion.path
        d={pathOf(SHORT)}
        strokeDasharray={shortStroke.dash}
        initial={shortStroke.gone}
        animate={checked ? shortStroke.drawn : shortStroke.gone}
        transition={checked ? draw(0, short) : { duration: 0 }}
      />
      <motion.path
        d={pathOf(LONG)}
        strokeDasharray={longStroke.dash}
        initial={longStroke.gone}
        animate={checked ? longStroke.drawn : longStroke.gone}
        transition={checked ? draw(short, long) : { duration: 0 }}
      />
    </svg>
  );
}
