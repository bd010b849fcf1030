import type { LayoutNode } from "@/src/utils/layoutNode";
import { parsePadding } from "@/src/utils/layoutStyle";
import { styleOf } from "@/src/utils/layoutNode";
import { EmptyLayout } from "../EmptyLayout";
import { SMediaImage, SMediaPDF, SMediaVideo, useMediaDocument } from "../media";

/** An image, a video (paused behind its cover unless the node plays its videos) or a PDF. */
export function MediaLayout(node: LayoutNode) {
  const media = useMediaDocument(node.mediaId);
  if (!media) return <EmptyLayout type="media" />;
  const { height, width } = styleOf(node.style);
  const common = {
    mediaId: media.id,
    h: height,
    w: width,
    overflow: "hidden",
    flexShrink: 1,
    ...parsePadding(node),
    "data-layout": "media",
  };
  switch (media.type) {
    case "image":
      return <SMediaImage {...common} />;
    case "video":
      return <SMediaVideo {...common} controls paused={!node.playVideo} />;
    case "pdf":
      return <SMediaPDF {...common} />;
    default:
      return null;
  }
}
