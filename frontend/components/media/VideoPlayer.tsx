import { lazy, Suspense, useCallback, useMemo, useRef, useState, type ComponentProps, type CSSProperties, type SyntheticEvent } from "react";
import type ReactPlayerType from "react-player";
import { watchForStalls } from "./stallWatch";

// The player library is loaded on first use.
const ReactPlayer = lazy(() => import("react-player"));

type CoverProps = Omit<ComponentProps<"img">, "src">;

export type VideoPlayerProps = Omit<ComponentProps<typeof ReactPlayerType>, "src" | "light" | "ref"> & {
  src?: string;
  /** Preview image shown, with a play mark, until tapped. */
  cover?: string;
  coverProps?: CoverProps;
};

function sameEntries<T extends object>(a: T | undefined, b: T | undefined): boolean {
  if (a === b) return true;
  if (!a || !b) return false;
  const keys = Object.keys(a) as (keyof T)[];
  return keys.length === Object.keys(b).length && keys.every((k) => Object.is(a[k], b[k]));
}

/** Equal cover props keep one identity: drawing again with props of the same content is no change. */
export function isSameCover(a: CoverProps | undefined, b: CoverProps | undefined): boolean {
  if (a === b) return true;
  if (!a || !b) return false;
  const { style: styleA, ...restA } = a;
  const { style: styleB, ...restB } = b;
  return sameEntries(restA, restB) && sameEntries<CSSProperties>(styleA, styleB);
}

/**
 * Lets a media element that leaves the page go of its resource. A <video> taken off the page keeps
 * its source, and the web view kept the decoding pipeline behind it (threads and frame buffers, some
 * 50 MB for the attract video) for every video played, long after the page had dropped the element.
 */
function releaseMedia(element: HTMLMediaElement): void {
  element.pause();
  element.removeAttribute("src");
  element.load();
}

/**
 * A video with an optional cover preview; tapping the preview shows the player.
 * The player library shows its preview again whenever the preview element changes, so the element
 * is made once per cover (and per content of `coverProps`), not on every drawing.
 * Whether the cover is up is kept here too: the library sets its own flag again from a late effect
 * when the player first loads, which undid a tap made the moment the cover appeared.
 */
export function VideoPlayer({ src, cover, coverProps, onClickPreview, ...playerProps }: VideoPlayerProps) {
  const held = useRef(coverProps);
  if (!isSameCover(held.current, coverProps)) held.current = coverProps;
  const stableCoverProps = held.current;
  const preview = useMemo(
    () =>
      cover ? (
        <img
          src={cover}
          alt=""
          draggable={false}
          {...stableCoverProps}
          style={{ width: "100%", height: "100%", objectFit: "contain", ...stableCoverProps?.style }}
        />
      ) : false,
    [cover, stableCoverProps],
  );
  const [covered, setCovered] = useState({ by: preview, up: preview !== false });
  if (covered.by !== preview) setCovered({ by: preview, up: preview !== false });
  const tapCover = useRef(onClickPreview);
  tapCover.current = onClickPreview;
  const uncover = useCallback((event: SyntheticEvent) => {
    setCovered((state) => ({ ...state, up: false }));
    tapCover.current?.(event);
  }, []);
  // One callback for the player's life: a new one would make the player hand its element over again.
  const shown = useRef<HTMLVideoElement | null>(null);
  const stopWatch = useRef<(() => void) | undefined>(undefined);
  const holdMedia = useCallback((element: HTMLVideoElement | null) => {
    if (shown.current === element) return;
    stopWatch.current?.();
    stopWatch.current = undefined;
    if (shown.current) releaseMedia(shown.current);
    shown.current = element;
    if (element) stopWatch.current = watchForStalls(element);
  }, []);
  return (
    <Suspense fallback={null}>
      <ReactPlayer src={src} light={covered.up && preview} onClickPreview={uncover} {...playerProps} ref={holdMedia} />
    </Suspense>
  );
}
