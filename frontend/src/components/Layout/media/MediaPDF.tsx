import { PDFViewer } from "@/components/media";
import { fillsColumn } from "./MediaVideo";
import { useMediaDocument } from "./useMediaDocument";

export type MediaPDFProps = {
  mediaId: string;
  height?: string | number;
  width?: string | number;
  [data: `data-${string}`]: string | undefined;
};

/** Room kept for the PDF page's vertical scroll bar, in pixels. */
const scrollBarAllowance = 14;

/** A PDF of the template's media, a page at a time, its text not selectable. */
export function MediaPDF({ mediaId, height, width, ...data }: MediaPDFProps) {
  const media = useMediaDocument(mediaId);
  if (!media?.url) return null;
  return (
    <PDFViewer
      file={media.url}
      scrollBarWidth={scrollBarAllowance}
      h={height}
      w={width}
      {...(height === undefined && fillsColumn)}
      userSelect="none"
      pageProps={{ renderTextLayer: false }}
      {...data}
    />
  );
}
