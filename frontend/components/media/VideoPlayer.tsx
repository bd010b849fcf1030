import { lazy, Suspense, type ComponentProps } from "react";
import type ReactPlayerType from "react-player";

// The player library is loaded on first use.
const ReactPlayer = lazy(() => import("react-player"));

export type VideoPlayerProps = Omit<ComponentProps<typeof ReactPlayerType>, "src" | "light"> & {
  src?: string;
  /** Preview image shown, with a play mark, until tapped. */
  cover?: string;
  coverProps?: Omit<ComponentProps<"img">, "src">;
};

/** A video with an optional cover preview; tapping the preview shows the player. */
export function VideoPlayer({ src, cover, coverProps, ...playerProps }: VideoPlayerProps) {
  const preview = cover ? (
    <img
      src={cover}
      alt=""
      draggable={false}
      {...coverProps}
      style={{ width: "100%", height: "100%", objectFit: "contain", ...coverProps?.style }}
    />
  ) : false;
  return (
    <Suspense fallback={null}>
      <ReactPlayer src={src} light={preview} {...playerProps} />
    </Suspense>
  );
}
