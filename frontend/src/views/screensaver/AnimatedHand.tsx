// A hand that taps the screen: it comes down onto a point, a burst flashes there, and it lifts again.
import { motion, type Transition } from "motion/react";
import { useScale } from "@/src/components/providers/DimensionsProvider";

/** Side of each drawing in design units; both share a 101-unit canvas. */
const drawnSize = 75;
const canvas = 101;
/** Where the finger touches, in pixels of the drawing (before scaling). */
const touchPoint = 15;
const burstYellow = "#F6BF00";

// One round of 2 s, then 2 s of rest; keyframes at 0, 0.5, 1.0, 1.5 and 2.0 s.
const round: Transition = { duration: 2, ease: "linear", times: [0, 0.25, 0.5, 0.75, 1], repeat: Infinity, repeatDelay: 2 };

// The touch point in canvas units.
const tip = (touchPoint * canvas) / drawnSize;
// Rays to the left, up-left, up, up-right and down-left (angles clockwise from the right).
const rayAngles = [180, 225, 270, 315, 135];

function Burst() {
  return (
    <svg viewBox={`0 0 ${canvas} ${canvas}`} width="100%" height="100%" aria-hidden="true">
      <g fill={burstYellow}>
        {rayAngles.map((angle) => (
          <rect key={angle} x={tip + 6} y={tip - 2.5} width={13} height={5} rx={2.5} transform={`rotate(${angle} ${tip} ${tip})`} />
        ))}
      </g>
    </svg>
  );
}

// Drawn with the finger pointing straight up from (0, 0), then turned so it points up-left at the tip.
function Hand() {
  return (
    <svg viewBox={`0 0 ${canvas} ${canvas}`} width="100%" height="100%" aria-hidden="true">
      <g fill="#FFFFFF" opacity={0.7} transform={`translate(${tip + 3} ${tip + 3}) rotate(-40)`}>
        {/* index finger */}
        <rect x={-6} y={0} width={12} height={44} rx={6} />
        {/* the folded fingers */}
        <rect x={5} y={27} width={11} height={22} rx={5.5} />
        <rect x={15} y={31} width={10.5} height={20} rx={5.25} />
        <rect x={24.5} y={35} width={10} height={18} rx={5} />
        {/* thumb */}
        <rect x={-20} y={38} width={11} height={24} rx={5.5} transform="rotate(-35 -14.5 50)" />
        {/* palm and wrist */}
        <path d="M-9 40 C-12 56 -9 70 0 78 L24 78 C32 70 35 60 34.5 48 L-6 38 Z" />
      </g>
    </svg>
  );
}

/** Stands just right of the help text and takes no room of its own. */
export function AnimatedHand() {
  const scale = useScale();
  const size = drawnSize * scale;
  const drawing = { position: "absolute", top: 0, left: 0, width: size, height: size } as const;
  return (
    <div data-testid="animated-hand" style={{ position: "relative", width: 0, height: 0, flexShrink: 0, perspective: 400 * scale }}>
      <motion.div
        data-part="burst"
        style={{ ...drawing, transformOrigin: `${touchPoint * scale}px ${touchPoint * scale}px` }}
        initial={{ scale: 0 }}
        animate={{ scale: [0, 0, 1, 0, 0] }}
        transition={round}
      >
        <Burst />
      </motion.div>
      <motion.div
        data-part="hand"
        style={drawing}
        initial={{ rotateX: 30, scale: 1.5 }}
        animate={{ rotateX: [30, 0, 0, 0, 30], scale: [1.5, 1, 1, 1, 1.5] }}
        transition={round}
      >
        <Hand />
      </motion.div>
    </div>
  );
}
