// The PDF library and its worker, loaded only when the first PDF is drawn.
import { Document, Page, pdfjs } from "react-pdf";
import workerUrl from "pdfjs-dist/build/pdf.worker.min.mjs?url";

// Once per page: the worker module shipped with the pages.
pdfjs.GlobalWorkerOptions.workerSrc = workerUrl;

let shared: InstanceType<typeof pdfjs.PDFWorker> | undefined;

/**
 * The one worker every document of the page is read in. Left to itself the library starts a worker
 * for each document, loading its large worker module again on every drawing of a result with a PDF.
 * A document given a worker leaves it running when it is closed.
 */
export function sharedPdfWorker(): InstanceType<typeof pdfjs.PDFWorker> {
  if (!shared || shared.destroyed) shared = new pdfjs.PDFWorker();
  return shared;
}

export { Document, Page };
