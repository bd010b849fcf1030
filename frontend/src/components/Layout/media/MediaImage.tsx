import { Image, type ImageProps } from "@/components/base";
import { useMediaDocument } from "./useMediaDocument";

export type MediaImageProps = Omit<ImageProps, "src"> & {
  mediaId: string;
  height?: string | number;
  width?: string | number;
};

/**
 * An image of the template's media, contained in its box: a given height or width is kept and the
 * other side follows the picture's proportions; with neither it fills its box.
 */
export function MediaImage({ mediaId, height, width, ...boxProps }: MediaImageProps) {
  const media = useMediaDocument(mediaId);
  if (!media?.url) return null;
  const sized = height !== undefined || width !== undefined;
  return (
    <Image
      src={media.url}
      alt=""
      draggable={false}
      objectFit="contain"
      h={sized ? (height ?? "auto") : "100%"}
      w={sized ? (width ?? "auto") : "100%"}
      data-media={media.type}
      {...boxProps}
    />
  );
}
