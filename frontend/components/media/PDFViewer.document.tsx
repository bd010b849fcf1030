// The PDF library and its worker, loaded only when the first PDF is drawn.
import { Document, Page, pdfjs } from "react-pdf";
import workerUrl from "pdfjs-dist/build/pdf.worker.min.mjs?url";

// Once per page: the worker module shipped with the pages.
pdfjs.GlobalWorkerOptions.workerSrc = workerUrl;

export { Document, Page };
