import { Image, type ImageProps } from "@/components/base";
import { toPlainBox } from "@/components/base/plainStyle";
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
  const h = sized ? (height ?? "auto") : "100%";
  const w = sized ? (width ?? "auto") : "100%";
  // Plain CSS values draw a plain image, as the scaled boxes around it do.
  const plain = toPlainBox({ h, w, ...boxProps });
  if (plain) {
    return (
      <img src={media.url} alt="" draggable={false} data-media={media.type} {...plain.element} style={{ objectFit: "contain", ...plain.style }} />
    );
  }
  return (
    <Image
      src={media.url}
      alt=""
      draggable={false}
      objectFit="contain"
      h={h}
      w={w}
      data-media={media.type}
      {...boxProps}
    />
  );
}
