import { lazy, Suspense, useMemo, useRef, type ComponentProps, type CSSProperties } from "react";
import type ReactPlayerType from "react-player";

// The player library is loaded on first use.
const ReactPlayer = lazy(() => import("react-player"));

type CoverProps = Omit<ComponentProps<"img">, "src">;

export type VideoPlayerProps = Omit<ComponentProps<typeof ReactPlayerType>, "src" | "light"> & {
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
 * A video with an optional cover preview; tapping the preview shows the player.
 * The player library shows its preview again whenever the preview element changes, so the element
 * is made once per cover (and per content of `coverProps`), not on every drawing.
 */
export function VideoPlayer({ src, cover, coverProps, ...playerProps }: VideoPlayerProps) {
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
  return (
    <Suspense fallback={null}>
      <ReactPlayer src={src} light={preview} {...playerProps} />
    </Suspense>
  );
}
