export { PDFViewer, type PDFViewerProps } from "./PDFViewer";
export { VideoPlayer, type VideoPlayerProps } from "./VideoPlayer";
