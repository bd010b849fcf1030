import type { MediaWithUrl } from "@/src/types";
import { useVeltranoConfig } from "@/src/components/providers/VeltranoConfigProvider";

/** The media document of `mediaId` among the template documents; none when they lack it. */
export function useMediaDocument(mediaId: string | null | undefined): MediaWithUrl | undefined {
  const media = useVeltranoConfig().templateDocs?.media;
  if (!mediaId || !Array.isArray(media)) return undefined;
  return media.find((entry) => entry?.id === mediaId);
}
