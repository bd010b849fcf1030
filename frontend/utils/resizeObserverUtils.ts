// Element-size hooks over ResizeObserver.
import { useEffect, useLayoutEffect, useRef, useState, type RefObject } from "react";

export type ObservedBox = "content-box" | "border-box" | "device-pixel-content-box";
export interface Size {
  width: number | undefined;
  height: number | undefined;
}

export interface UseResizeObserverOptions<T extends Element> {
  ref: RefObject<T | null>;
  box?: ObservedBox;
  onResize?: (size: Size) => void;
}

/** How often a box that is not yet attached is looked for (boxes inside dialogs and portals appear late). */
export const ATTACH_POLL_MS = 500;

const sizeKey: Record<ObservedBox, "contentBoxSize" | "borderBoxSize" | "devicePixelContentBoxSize"> = {
  "content-box": "contentBoxSize",
  "border-box": "borderBoxSize",
  "device-pixel-content-box": "devicePixelContentBoxSize",
};

/** Reads the observed size from an entry; where the engine gives no box sizes, from the content rectangle. */
export function readEntrySize(entry: ResizeObserverEntry, box: ObservedBox): { width: number; height: number } {
  const sizes = entry[sizeKey[box]] as ReadonlyArray<ResizeObserverSize> | ResizeObserverSize | undefined;
  const first = Array.isArray(sizes) ? sizes[0] : (sizes as ResizeObserverSize | undefined);
  if (first && entry.contentBoxSize) return { width: first.inlineSize, height: first.blockSize };
  return { width: entry.contentRect.width, height: entry.contentRect.height };
}

/** Re-renders the caller every 500 ms until `ref` holds an element; the returned tick changes then. */
function useAttachPoll(ref: RefObject<Element | null>): number {
  const [tick, setTick] = useState(0);
  useEffect(() => {
    if (ref.current) return;
    const timer = setInterval(() => {
      if (ref.current) {
        clearInterval(timer);
        setTick((n) => n + 1);
      }
    }, ATTACH_POLL_MS);
    return () => clearInterval(timer);
  }, [ref, tick]);
  return tick;
}

export function useResizeObserver<T extends Element>({ ref, box = "content-box", onResize }: UseResizeObserverOptions<T>): Size {
  const [size, setSize] = useState<Size>({ width: undefined, height: undefined });
  const last = useRef<Size>({ width: undefined, height: undefined });
  const mounted = useRef(false);
  const onResizeRef = useRef(onResize);
  onResizeRef.current = onResize;
  const tick = useAttachPoll(ref);
  const current = ref.current;

  // A layout effect, so the flag is up before the observer below can report its first size (a
  // passive effect may run after that first report, which would then be lost).
  useLayoutEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  useLayoutEffect(() => {
    const el = ref.current;
    if (!el || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(([entry]) => {
      if (!entry) return;
      const next = readEntrySize(entry, box);
      if (next.width === last.current.width && next.height === last.current.height) return;
      last.current = next;
      if (onResizeRef.current) onResizeRef.current(next);
      else if (mounted.current) setSize(next);
    });
    observer.observe(el, { box });
    return () => observer.disconnect();
  }, [ref, box, tick, current]);

  return size;
}

/** The border-box size of the box attached to `ref`, 0 × 0 until known. */
export function useElementSize<T extends HTMLElement = HTMLDivElement>() {
  const ref = useRef<T | null>(null);
  const { width = 0, height = 0 } = useResizeObserver({ ref, box: "border-box" });
  return { ref, width, height };
}

/** True while the content box is taller than its container. */
export function useScrolling<O extends HTMLElement = HTMLDivElement, C extends HTMLElement = HTMLDivElement>() {
  const overflow = useElementSize<O>();
  const content = useElementSize<C>();
  return { overflowRef: overflow.ref, contentRef: content.ref, scrolling: content.height > overflow.height };
}
