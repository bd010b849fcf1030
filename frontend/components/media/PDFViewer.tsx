import { lazy, Suspense, useEffect, useLayoutEffect, useMemo, useRef, useState, type ComponentProps } from "react";
import { Box, Flex, IconButton, Text, type FlexProps } from "@/components/base";
import { ChevronLeftIcon, ChevronRightIcon } from "@/components/icons";
import { useElementSize } from "@/utils/resizeObserverUtils";
import type { Document as PdfDocument, Page as PdfPage } from "react-pdf";

type DocumentProps = Partial<ComponentProps<typeof PdfDocument>>;
type PageProps = Partial<ComponentProps<typeof PdfPage>>;

export type PDFViewerProps = Omit<FlexProps, "children"> & {
  file: string | File | Blob | ArrayBuffer | Uint8Array | { url: string } | { data: ArrayBuffer | Uint8Array };
  pageNumber?: number;
  /** Room left for a vertical scroll bar, in pixels. */
  scrollBarWidth?: number;
  documentProps?: DocumentProps;
  pageProps?: PageProps;
};

const PdfView = lazy(() => import("./PDFViewer.document").then((m) => ({ default: PdfBody(m) })));

type BodyProps = {
  file: PDFViewerProps["file"];
  page: number;
  width: number;
  documentProps?: DocumentProps;
  pageProps?: PageProps;
  onPages: (count: number) => void;
};

function PdfBody({ Document, Page, sharedPdfWorker }: typeof import("./PDFViewer.document")) {
  return function PdfBodyView({ file, page, width, documentProps, pageProps, onPages }: BodyProps) {
    const given = documentProps?.options;
    const options = useMemo(() => ({ ...given, worker: sharedPdfWorker() }), [given]);
    return (
      <Document
        {...documentProps}
        options={options}
        file={file as never}
        suspense={false}
        onLoadSuccess={(pdf) => {
          onPages(pdf.numPages);
          documentProps?.onLoadSuccess?.(pdf);
        }}
        onLoadError={(error) => documentProps?.onLoadError?.(error)}
      >
        <Page renderTextLayer renderAnnotationLayer {...pageProps} pageNumber={page} width={width > 0 ? width : undefined} />
      </Document>
    );
  };
}

/** Stops taps on links inside a PDF: visitors never leave the kiosk page through a document. */
function useNoLinkNavigation(el: HTMLElement | null) {
  useEffect(() => {
    if (!el) return;
    const stop = (e: Event) => {
      if ((e.target as Element | null)?.closest?.("a")) {
        e.preventDefault();
        e.stopPropagation();
      }
    };
    el.addEventListener("click", stop, true);
    return () => el.removeEventListener("click", stop, true);
  }, [el]);
}

/** One page of a PDF at a time, drawn at the measured width, with page buttons for longer documents. */
export function PDFViewer({ file, pageNumber = 1, scrollBarWidth = 0, documentProps, pageProps, ...boxProps }: PDFViewerProps) {
  const { ref, width } = useElementSize<HTMLDivElement>();
  // One more render once the box exists, so the size hook starts observing it at once.
  const [, attached] = useState(false);
  useLayoutEffect(() => attached(true), []);
  const [page, setPage] = useState(pageNumber);
  const [count, setCount] = useState(0);
  const [scrollEl, setScrollEl] = useState<HTMLDivElement | null>(null);
  const last = useRef(pageNumber);
  if (last.current !== pageNumber) {
    last.current = pageNumber;
    setPage(pageNumber);
  }
  // Another document: its page count is unknown until it has loaded.
  const lastFile = useRef(file);
  if (lastFile.current !== file) {
    lastFile.current = file;
    setCount(0);
  }
  useNoLinkNavigation(scrollEl);

  const atFirst = page <= 1;
  const atLast = page >= count;
  return (
    <Flex ref={ref} direction="column" width="100%" overflow="hidden" {...boxProps}>
      <Box ref={setScrollEl} flex={1} overflow="auto" minH={0} css={{ "& .annotationLayer a": { cursor: "inherit" } }}>
        <Suspense fallback={null}>
          <PdfView
            file={file}
            page={page}
            width={width - scrollBarWidth}
            documentProps={documentProps}
            pageProps={pageProps}
            onPages={setCount}
          />
        </Suspense>
      </Box>
      {count > 1 && (
        <Flex justifyContent="flex-end" alignItems="center" gap="0.5rem" data-part="page-row">
          <Text>{`Page ${page} of ${count}`}</Text>
          <IconButton
            aria-label="Previous Page"
            icon={<ChevronLeftIcon />}
            disabled={atFirst}
            cursor={atFirst ? "not-allowed" : "pointer"}
            _disabled={{ cursor: "not-allowed" }}
            onClick={() => setPage((n) => Math.max(n - 1, 1))}
          />
          <IconButton
            aria-label="Next Page"
            icon={<ChevronRightIcon />}
            disabled={atLast}
            cursor={atLast ? "not-allowed" : "pointer"}
            _disabled={{ cursor: "not-allowed" }}
            onClick={() => setPage((n) => Math.min(n + 1, count))}
          />
        </Flex>
      )}
    </Flex>
  );
}
