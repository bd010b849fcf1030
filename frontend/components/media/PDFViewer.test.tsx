import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, screen, waitFor } from "@testing-library/react";
import { renderWithKit } from "@/components/overlays/renderWithKit";

// The PDF library's module, replaced by a document of a chosen page count whose page reports its width.
const loaded = vi.hoisted(() => ({ count: 0, pages: 3, fail: false }));
vi.mock("./PDFViewer.document", () => {
  loaded.count += 1;
  return {
    Document: ({ children, onLoadSuccess, onLoadError }: { children: React.ReactNode; onLoadSuccess: (p: { numPages: number }) => void; onLoadError: (e: Error) => void }) => {
      React.useEffect(() => {
        if (loaded.fail) onLoadError(new Error("bad"));
        else onLoadSuccess({ numPages: loaded.pages });
      }, []);
      return loaded.fail ? <div>Failed to load PDF file.</div> : <div>{children}</div>;
    },
    sharedPdfWorker: () => ({}),
    Page: ({ pageNumber, width }: { pageNumber: number; width?: number }) => (
      <div data-testid="page" data-page={pageNumber} data-width={width ?? ""} />
    ),
  };
});
import * as React from "react";
import { configure } from "@testing-library/react";

// Lazily loaded libraries can take a while on a busy machine.
configure({ asyncUtilTimeout: 10_000 });

// A resize observer the test reports sizes through.
let report: (width: number) => void = () => {};
beforeEach(() => {
  loaded.pages = 3;
  loaded.fail = false;
  vi.useFakeTimers({ shouldAdvanceTime: true });
  globalThis.ResizeObserver = class {
    constructor(private cb: ResizeObserverCallback) {}
    observe() {
      report = (width) => act(() => this.cb([{ contentRect: { width, height: 600 } } as never], this as never));
    }
    unobserve() {}
    disconnect() {}
  } as never;
});
afterEach(() => vi.useRealTimers());

async function renderViewer(props: Partial<React.ComponentProps<typeof import("./PDFViewer").PDFViewer>> = {}) {
  const { PDFViewer } = await import("./PDFViewer");
  const view = renderWithKit(<PDFViewer file="/doc.pdf" {...props} />);
  await act(async () => { await vi.advanceTimersByTimeAsync(600); });
  return { ...view, PDFViewer };
}

const prev = () => screen.getByRole("button", { name: "Previous Page" });
const next = () => screen.getByRole("button", { name: "Next Page" });

describe("PDFViewer", () => {
  it("loads the PDF library only when a viewer is first drawn", async () => {
    const before = loaded.count;
    await import("./PDFViewer");
    expect(loaded.count).toBe(before);
    await renderViewer();
    await screen.findByTestId("page");
  });

  it("starts a three-page document on page 1 with Previous disabled; Next twice reaches page 3", async () => {
    await renderViewer();
    expect(await screen.findByText("Page 1 of 3")).toBeInTheDocument();
    expect(prev()).toBeDisabled();
    expect(next()).toBeEnabled();
    fireEvent.click(next());
    expect(screen.getByText("Page 2 of 3")).toBeInTheDocument();
    fireEvent.click(next());
    expect(screen.getByText("Page 3 of 3")).toBeInTheDocument();
    expect(next()).toBeDisabled();
    expect(screen.getByTestId("page")).toHaveAttribute("data-page", "3");
    fireEvent.click(prev());
    expect(screen.getByTestId("page")).toHaveAttribute("data-page", "2");
  });

  it.each([
    ["a one-page document", 1, false],
    ["a document that fails to load", 3, true],
  ])("%s shows no page row", async (_name, pages, fail) => {
    loaded.pages = pages;
    loaded.fail = fail;
    await renderViewer();
    await waitFor(() => expect(screen.queryByText(/Loading/)).toBeNull());
    expect(screen.queryByText(/^Page \d+ of/)).toBeNull();
    expect(screen.queryByRole("button", { name: "Next Page" })).toBeNull();
  });

  it("reports the loaded document to the caller", async () => {
    const onLoadSuccess = vi.fn();
    await renderViewer({ documentProps: { onLoadSuccess } });
    await screen.findByText("Page 1 of 3");
    expect(onLoadSuccess).toHaveBeenCalledWith({ numPages: 3 });
  });

  it("draws the page at the measured width less the scroll-bar allowance", async () => {
    await renderViewer({ scrollBarWidth: 14 });
    await screen.findByTestId("page");
    report(814);
    expect(screen.getByTestId("page")).toHaveAttribute("data-width", "800");
  });

  it("follows a new pageNumber prop", async () => {
    const { rerender, PDFViewer } = await renderViewer({ pageNumber: 2 });
    expect(await screen.findByText("Page 2 of 3")).toBeInTheDocument();
    rerender(<PDFViewer file="/doc.pdf" pageNumber={3} />);
    expect(screen.getByText("Page 3 of 3")).toBeInTheDocument();
  });

  it("a tap on a link inside the document does not navigate", async () => {
    await renderViewer();
    const page = await screen.findByTestId("page");
    const link = document.createElement("a");
    link.href = "https://example.invalid/";
    page.appendChild(link);
    const event = new MouseEvent("click", { bubbles: true, cancelable: true });
    link.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(true);
  });
});
