// The carousel library settles its moves with a spring whose length depends on the distance (about
// 0.9 s to come within a pixel, 1.5 s to rest). Slides here move in a fixed time with quad easing
// instead. This is the one place that reaches into the library's engine: it replaces the step of
// the engine's scroll body while no pointer drags, and leaves dragging and instant jumps to it.
import type { EmblaCarouselType, EmblaPluginType } from "embla-carousel";

/** Quad easing, in and out: slow start, fast middle, slow end. */
export const easeInOutQuad = (t: number): number => (t < 0.5 ? 2 * t * t : 1 - (-2 * t + 2) ** 2 / 2);

// The library's engine advances in fixed steps of a sixtieth of a second, whatever the frame rate.
const STEP_MS = 1000 / 60;

/** Where a move of `durationMs` stands after `steps` engine steps, from 0 to 1. */
export const moveProgress = (steps: number, durationMs: number): number =>
  durationMs <= 0 ? 1 : Math.min(1, (steps * STEP_MS) / durationMs);

type Move = { from: number; to: number; steps: number };

/** A carousel plugin: every move to a slide (buttons, dots, the end of a swipe) takes `durationMs`, quad-eased. */
export function timedEase(durationMs = 500): EmblaPluginType {
  let restore: (() => void) | undefined;
  return {
    name: "timedEase",
    options: { durationMs },
    init(embla: EmblaCarouselType) {
      const engine = embla.internalEngine();
      const body = engine.scrollBody;
      const springSeek = body.seek;
      let move: Move | undefined;
      body.seek = () => {
        // Dragging follows the finger; a jump (duration 0) is instant: both stay the library's.
        if (engine.dragHandler.pointerDown() || body.duration() === 0) {
          move = undefined;
          return springSeek();
        }
        const to = engine.target.get();
        if (!move || move.to !== to) move = { from: engine.location.get(), to, steps: 0 };
        move.steps += 1;
        engine.previousLocation.set(engine.location);
        engine.location.set(move.from + (move.to - move.from) * easeInOutQuad(moveProgress(move.steps, durationMs)));
        return body;
      };
      restore = () => {
        body.seek = springSeek;
      };
    },
    destroy() {
      restore?.();
      restore = undefined;
    },
  } as EmblaPluginType;
}
