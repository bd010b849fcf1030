// The layout's media components and their scaled wrappers (design units become pixels; only the
// image takes the box props, such as padding).
import { makeScaledMedia } from "@/src/components/scaled/SMedia";
import { MediaImage } from "./MediaImage";
import { MediaPDF } from "./MediaPDF";
import { MediaVideo } from "./MediaVideo";

export { MediaImage, MediaPDF, MediaVideo };
export { useMediaDocument } from "./useMediaDocument";
export const SMediaImage = makeScaledMedia(MediaImage, "image");
export const SMediaVideo = makeScaledMedia(MediaVideo, "video");
export const SMediaPDF = makeScaledMedia(MediaPDF, "pdf");
