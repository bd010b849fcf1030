import { useState } from "react";
import { Box, type BoxProps } from "@/components/base";
import { toPlainBox } from "@/components/base/plainStyle";
import { VideoPlayer } from "@/components/media";
import { useMediaDocument } from "./useMediaDocument";

export type MediaVideoProps = {
  mediaId: string;
  height?: string | number;
  width?: string | number;
  /** Held paused (behind the cover, when the video has one) until the visitor starts it. */
  paused?: boolean;
  controls?: boolean;
  /** Data attributes of the video's box. */
  [data: `data-${string}`]: string | undefined;
};

/** Without a height the box takes the rest of its column: a percentage of a flexed height is not definite everywhere. */
export const fillsColumn = { flex: 1, minH: 0 } as const;

/** The video's box: a plain element when its sizes are plain CSS values. */
function VideoBox(props: BoxProps) {
  const plain = toPlainBox(props as Record<string, unknown>);
  if (plain) return <div {...plain.element} style={plain.style} />;
  return <Box {...props} />;
}

/**
 * A video of the template's media. While paused it waits behind its cover; a tap on the cover shows
 * the paused player, which the visitor starts with its controls. The paused state follows the
 * `paused` prop whenever that changes.
 */
export function MediaVideo({ mediaId, height, width = "100%", paused = false, controls, ...data }: MediaVideoProps) {
  const media = useMediaDocument(mediaId);
  const [state, setState] = useState({ from: paused, paused, covered: paused });
  // A changed prop sets the state again (the cover comes back with a pause from outside).
  if (state.from !== paused) setState({ from: paused, paused, covered: paused });
  if (!media?.url) return null;
  const cover = state.covered && media.coverUrl ? media.coverUrl : undefined;
  return (
    <VideoBox h={height ?? "100%"} w={width} {...(height === undefined && fillsColumn)} {...data}>
      <VideoPlayer
        src={media.url}
        cover={cover}
        playing={!state.paused}
        controls={controls}
        width="100%"
        height="100%"
        onClickPreview={() => setState((s) => ({ ...s, covered: false }))}
        // The player's own buttons: keep the state in step, or the next drawing would undo them.
        onPlay={() => setState((s) => (s.paused ? { ...s, paused: false, covered: false } : s))}
        onPause={() => setState((s) => (s.paused ? s : { ...s, paused: true }))}
      />
    </VideoBox>
  );
}
