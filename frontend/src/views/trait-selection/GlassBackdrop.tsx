// The blurred copy of the screen's background inside a glass panel (see glass.ts for why).
import { motion, type MotionValue } from "motion/react";
import { createContext, memo, useContext, useEffect, useMemo, useRef, useState, type ReactNode, type RefObject } from "react";
import isEqual from "lodash-es/isEqual";
import { AnimationDuration } from "@/src/globals";
import { cssUrl } from "@/utils/css";
import { glassPanelStyle } from "@/src/components/scaled";
import { useBlurredCopies, type BlurStyle } from "@/src/utils/blurredCopies";
import { getBackdropPlacement, GLASS_BLUR, type BackdropBoxes, type BackdropPlacement, type Point } from "./glass";
import { layerStyle, type LayerRole } from "./traitSelection";

/** One background layer as the screen draws it. */
export interface DrawnLayer {
  key: string;
  url: string;
  role: LayerRole;
}

export interface ScreenBackdrop {
  layers: readonly DrawnLayer[];
  /** The box the layers fill. */
  screen: RefObject<HTMLElement | null>;
}

const BackdropContext = createContext<ScreenBackdrop | null>(null);

export function BackdropProvider({ value, children }: { value: ScreenBackdrop; children: ReactNode }) {
  return <BackdropContext.Provider value={value}>{children}</BackdropContext.Provider>;
}

/** A box that moves over the background, and the transform that undoes its move. */
export interface GlassFrame {
  element: RefObject<HTMLElement | null>;
  counter: MotionValue<string>;
}

const FrameContext = createContext<GlassFrame | null>(null);

export function GlassFrameProvider({ value, children }: { value: GlassFrame; children: ReactNode }) {
  return <FrameContext.Provider value={value}>{children}</FrameContext.Provider>;
}

/**
 * The background layers, each a picture covering its box, fading as the screen's own do; `fill`
 * stretches pictures already drawn to the box's shape (the pre-blurred copies).
 */
export function BackgroundLayers({ layers, part, fill = false }: { layers: readonly DrawnLayer[]; part?: string; fill?: boolean }) {
  return (
    <>
      {layers.map((layer) => (
        <div
          key={layer.key}
          data-part={part}
          data-media={layer.key}
          data-role={layer.role}
          style={{
            position: "absolute",
            inset: 0,
            backgroundImage: cssUrl(layer.url),
            backgroundSize: fill ? "100% 100%" : "cover",
            backgroundPosition: "center",
            backgroundRepeat: "no-repeat",
            transition: `opacity ${AnimationDuration.med}ms`,
            ...layerStyle[layer.role],
          }}
        />
      ))}
    </>
  );
}

/** The layout offset of an element's border box from an ancestor's padding box, transforms left out. */
export function offsetWithin(element: HTMLElement, ancestor: HTMLElement): Point | undefined {
  let x = 0;
  let y = 0;
  let node: HTMLElement = element;
  while (node !== ancestor) {
    x += node.offsetLeft;
    y += node.offsetTop;
    const parent = node.offsetParent as HTMLElement | null;
    if (!parent) return undefined;
    if (parent !== ancestor) {
      x += parent.clientLeft;
      y += parent.clientTop;
    }
    node = parent;
  }
  return { x, y };
}

const border = (element: HTMLElement): Point => ({ x: element.clientLeft, y: element.clientTop });

function measureBoxes(host: HTMLElement, frame: HTMLElement, screen: HTMLElement, moving: boolean): BackdropBoxes | undefined {
  const frameOffset = offsetWithin(frame, screen);
  const hostOffset = host === frame ? { x: 0, y: 0 } : offsetWithin(host, frame);
  if (!frameOffset || !hostOffset) return undefined;
  return {
    screen: { width: screen.clientWidth, height: screen.clientHeight },
    frameOffset,
    // A box that does not move needs no size (its copy is not counter-moved): a height that
    // eases in then redraws nothing.
    frameSize: moving ? { width: frame.offsetWidth, height: frame.offsetHeight } : { width: 0, height: 0 },
    frameBorder: border(frame),
    hostOffset,
    hostBorder: border(host),
    hostIsFrame: host === frame,
  };
}

/** Where the copy stands inside its host, kept up to date as the boxes change size. */
function usePlacement(wrapper: RefObject<HTMLElement | null>, frame: GlassFrame | null, screen: RefObject<HTMLElement | null> | undefined) {
  const [placement, setPlacement] = useState<BackdropPlacement | undefined>(undefined);
  // After the commit, not in a layout effect: the enclosing panel's and screen's refs are set last.
  useEffect(() => {
    const host = wrapper.current?.parentElement;
    const frameElement = frame?.element.current ?? host;
    const screenElement = screen?.current;
    if (!host || !frameElement || !screenElement) return;
    const update = () => {
      // A panel that is not displayed has no layout: its copy stays where it was until it shows again.
      const boxes = measureBoxes(host, frameElement, screenElement, !!frame);
      if (!boxes) return;
      const next = getBackdropPlacement(boxes);
      setPlacement((before) => (isEqual(before, next) ? before : next));
    };
    update();
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(update);
    for (const element of new Set([host, frameElement, screenElement])) observer.observe(element);
    return () => observer.disconnect();
  }, [wrapper, frame, screen]);
  return placement;
}

/**
 * The background behind the enclosing glass host, blurred: placed as the host's first child, behind
 * the host's ring and tint, clipped to the host's box and radius. Inside a moving
 * panel it counter-moves, so it stays lined up with the background as the panel slides.
 */
export interface GlassBackdropProps {
  /**
   * Draws the glass tint over the copy, for a host that is a stacking context of its own: its own
   * background would lie under the copy (and its ring under the tint otherwise).
   */
  tinted?: boolean;
}

const noLayers: readonly DrawnLayer[] = [];
/** The copies look as the CSS filter they stand in for. */
const glassCopy: BlurStyle = { blur: GLASS_BLUR, edges: "transparent" };

export const GlassBackdrop = memo(function GlassBackdrop({ tinted = false }: GlassBackdropProps) {
  const backdrop = useContext(BackdropContext);
  const frame = useContext(FrameContext);
  const wrapper = useRef<HTMLDivElement | null>(null);
  const placement = usePlacement(wrapper, frame, backdrop?.screen);
  const layers = backdrop?.layers ?? noLayers;
  const urls = useMemo(() => [...new Set(layers.map((layer) => layer.url))], [layers]);
  const copyWidth = placement?.copy.width;
  const copyHeight = placement?.copy.height;
  const size = useMemo(
    () => (copyWidth !== undefined && copyHeight !== undefined ? { width: copyWidth, height: copyHeight } : undefined),
    [copyWidth, copyHeight],
  );
  const blurred = useBlurredCopies(urls, size, glassCopy);
  const shown = useMemo(() => (blurred ? layers.map((layer) => ({ ...layer, url: blurred.get(layer.url) ?? layer.url })) : layers), [blurred, layers]);
  return (
    <div
      ref={wrapper}
      aria-hidden
      data-part="glass-backdrop"
      style={{ position: "absolute", inset: 0, zIndex: -2, overflow: "hidden", borderRadius: "inherit", pointerEvents: "none" }}
    >
      {placement && (
        <motion.div
          style={
            frame
              ? {
                position: "absolute",
                left: placement.frame.x,
                top: placement.frame.y,
                width: placement.frame.width,
                height: placement.frame.height,
                transform: frame.counter,
                // Its own layer, so that the counter-move is the compositor's and the blur is drawn once.
                willChange: "transform",
              }
              // Nothing to undo: the host's own box (WebKit draws a filtered copy inside a box of no size unfiltered).
              : { position: "absolute", inset: 0 }
          }
        >
          <div
            style={{
              position: "absolute",
              left: placement.copy.x,
              top: placement.copy.y,
              width: placement.copy.width,
              height: placement.copy.height,
              // The pre-blurred pictures once they are ready: a filter would be drawn again on each frame.
              filter: blurred ? undefined : `blur(${GLASS_BLUR}px)`,
            }}
          >
            <BackgroundLayers layers={shown} fill={!!blurred} />
          </div>
        </motion.div>
      )}
      {tinted && <div style={{ position: "absolute", inset: 0, background: glassPanelStyle(1).background }} />}
    </div>
  );
});
