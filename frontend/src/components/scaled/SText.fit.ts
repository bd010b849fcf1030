// Fitting a text into a box: the largest whole font size (in design units) between a minimum and a
// maximum at which the text fits the box's width, and its height when one is set. Measured once in a
// throw-away box at one pixel per design unit, then kept page-wide under a hash of every input.
import objectHash from "object-hash";
import textFit from "textfit";

export interface FitRequest {
  text: string;
  maxFontSize: number;
  minFontSize: number;
  /** Box width in design units, already reduced by the 3-unit allowance. */
  width: number;
  /** Box height in design units, when the height matters. */
  height?: number;
  oneLine: boolean;
  fontFamily: string;
  fontWeight?: string | number;
  lineHeight?: string | number;
}

/** Fitted sizes by `fitKey`, emptied only when a face finishes loading (SText then fits again). */
export const cachedFontSizes = new Map<string, number>();

export function joinText(children: unknown): string {
  if (Array.isArray(children)) return children.map((c) => (c == null ? "" : String(c))).join(" ");
  return children == null ? "" : String(children);
}

/** Width in design units of the box a text fits into; null when the fit cannot be made yet. */
export function getFitWidth(
  fitToWidth: number | "100%",
  parentWidthPx: number | undefined,
  scale: number,
): number | null {
  const width = fitToWidth === "100%" ? (parentWidthPx ?? NaN) / scale - 3 : fitToWidth - 3;
  if (!Number.isFinite(width) || width <= 0) return null;
  // Hundredths absorb float noise, so the same box at another scale keys the same.
  return Math.round(width * 100) / 100;
}

export function fitKey(req: FitRequest): string {
  return objectHash([
    req.text,
    req.maxFontSize,
    req.minFontSize,
    req.oneLine,
    { width: req.width, height: req.height ?? null, fontFamily: req.fontFamily, fontWeight: req.fontWeight ?? null, lineHeight: req.lineHeight ?? null },
  ]);
}

/**
 * Measures in a box appended to the body and removed again within the same task (never painted).
 * Null when the page cannot lay the box out (the fit is then not made).
 */
export function measureFit(req: FitRequest, doc: Document = document): number | null {
  const box = doc.createElement("div");
  box.textContent = req.text;
  const style = box.style;
  style.position = "absolute";
  style.visibility = "hidden";
  style.left = "0";
  style.top = "0";
  style.width = `${req.width}px`;
  if (req.height !== undefined) style.height = `${req.height}px`;
  style.fontFamily = req.fontFamily;
  if (req.fontWeight !== undefined) style.fontWeight = String(req.fontWeight);
  if (req.lineHeight !== undefined) style.lineHeight = String(req.lineHeight);
  doc.body.appendChild(box);
  try {
    textFit(box, {
      minFontSize: req.minFontSize,
      maxFontSize: req.maxFontSize,
      multiLine: !req.oneLine,
      detectMultiLine: false,
      widthOnly: req.height === undefined,
    });
    const span = box.querySelector<HTMLElement>("span.textFitted");
    const size = parseFloat(span?.style.fontSize ?? "");
    return Number.isFinite(size) ? size : null;
  } catch {
    return null;
  } finally {
    box.remove();
  }
}

/** The CSS font shorthand of a fit, with a single family name quoted (names may hold spaces). */
export function fontShorthand(req: Pick<FitRequest, "fontFamily" | "fontWeight" | "maxFontSize">): string {
  const family = /[,"']/.test(req.fontFamily) ? req.fontFamily : `"${req.fontFamily}"`;
  return `${req.fontWeight ?? "normal"} ${req.maxFontSize}px ${family}`;
}

/** True when the face the text is drawn in is ready, so a measurement in it can be kept. */
export function isFontReady(req: FitRequest, doc: Document = document): boolean {
  const fonts = (doc as Document & { fonts?: FontFaceSet }).fonts;
  if (!fonts || typeof fonts.check !== "function") return true;
  try {
    return fonts.check(fontShorthand(req), req.text || "x");
  } catch {
    return true;
  }
}

/**
 * The fitted size in design units: from the cache, else measured and (once the face is loaded) cached.
 * `measure` is replaceable for tests.
 */
export function getFittedSize(
  req: FitRequest,
  measure: (r: FitRequest) => number | null = measureFit,
  fontReady: (r: FitRequest) => boolean = isFontReady,
): { size: number | null; cached: boolean } {
  const key = fitKey(req);
  const hit = cachedFontSizes.get(key);
  if (hit !== undefined) return { size: hit, cached: true };
  const size = measure(req);
  if (size === null) return { size: null, cached: false };
  const ready = fontReady(req);
  if (ready) cachedFontSizes.set(key, size);
  return { size, cached: ready };
}
