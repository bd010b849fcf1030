// Pre-blurred copies of the screens' background pictures: each picture drawn once, as it covers
// the screen, small, blurred and kept as an object URL, for a screen to show without a filter
// (software drawing blurs a filtered or backdrop-filtered copy again on every frame it draws).
// Until a copy is ready (or when a picture cannot be read) the screens blur with CSS as before.
import { useEffect, useMemo, useState } from "react";
import { BLUR_DOWNSCALE, blurPixels, coverRect } from "./blur";

type Size = { width: number; height: number };

/**
 * How a copy is blurred: `blur` is the CSS blur's radius in pixels; past the picture's edges is
 * transparency (as a CSS filter on a box has) or the edge pixels carried on (as a backdrop filter
 * over a picture covering the screen shows).
 */
export type BlurStyle = { blur: number; edges: "transparent" | "extend" };

/** Copies by screen size, blur and picture URL, oldest first. */
let copies = new Map<string, Promise<string | null>>();
/** The copies already made, so that a screen drawn again shows them in its first drawing. */
let made = new Map<string, string>();
/** More than a template's pictures at two window shapes; beyond it the oldest copies go. */
const MAX_COPIES = 64;

const keyOf = (url: string, size: Size, style: BlurStyle) =>
  `${Math.round(size.width)}x${Math.round(size.height)} ${style.blur} ${style.edges} ${url}`;

/** A picture that neither loads nor fails in this time counts as failed: the copies wait in one queue. */
const LOAD_LIMIT_MS = 10_000;

function loadPicture(url: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    setTimeout(() => reject(new Error(`background picture not loaded in time: ${url}`)), LOAD_LIMIT_MS);
    const image = new Image();
    // The pictures come from the page's own origin or the local file server, which allows it.
    image.crossOrigin = "anonymous";
    image.decoding = "async";
    image.onload = () => resolve(image);
    image.onerror = () => reject(new Error(`background picture not loaded: ${url}`));
    image.src = url;
  });
}

/** A task's pause between pictures, so that preparing them never holds a frame up for long. */
const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/** Blurs one at a time, in the order asked. */
let queue: Promise<unknown> = Promise.resolve();

async function makeCopy(url: string, size: Size, style: BlurStyle): Promise<string | null> {
  const image = await loadPicture(url);
  await nextTask();
  const width = Math.max(1, Math.ceil(size.width / BLUR_DOWNSCALE));
  const height = Math.max(1, Math.ceil(size.height / BLUR_DOWNSCALE));
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext("2d", { willReadFrequently: true });
  if (!context) return null;
  const rect = coverRect({ width: image.naturalWidth, height: image.naturalHeight }, { width, height });
  context.imageSmoothingQuality = "high";
  context.drawImage(image, rect.x, rect.y, rect.width, rect.height);
  const pixels = context.getImageData(0, 0, width, height);
  pixels.data.set(blurPixels(pixels.data, width, height, style.blur / BLUR_DOWNSCALE, style.edges));
  context.putImageData(pixels, 0, 0);
  const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, "image/png"));
  return blob ? URL.createObjectURL(blob) : null;
}

/** The blurred copy of a picture for a screen of this size; null when it cannot be made. */
export function blurredCopy(url: string, size: Size, style: BlurStyle): Promise<string | null> {
  const key = keyOf(url, size, style);
  let copy = copies.get(key);
  if (!copy) {
    copy = queue.then(() => makeCopy(url, size, style)).catch((error: unknown) => {
      console.warn(String(error));
      return null;
    });
    const asked = copy;
    // A picture not read this time (not downloaded yet, say) is tried again when next asked for.
    void asked.then((ready) => {
      if (copies.get(key) !== asked) return;
      if (ready) made.set(key, ready);
      else copies.delete(key);
    });
    queue = copy;
    copies.set(key, copy);
    for (const [old, oldCopy] of copies) {
      if (copies.size <= MAX_COPIES) break;
      copies.delete(old);
      made.delete(old);
      void oldCopy.then((url) => url && URL.revokeObjectURL(url));
    }
  }
  return copy;
}

/** The copies of these pictures already made for this size and style, when every one is. */
function madeCopies(urls: readonly string[], size: Size | undefined, style: BlurStyle): ReadonlyMap<string, string> | undefined {
  if (!size || urls.length === 0) return undefined;
  const found = urls.map((url) => made.get(keyOf(url, size, style)));
  return found.every(Boolean) ? new Map(urls.map((url, index) => [url, found[index]!])) : undefined;
}

/**
 * The blurred copies of these pictures for a screen of this size, once every one is ready (at once
 * when they were made before); until then (and for good when one cannot be made) nothing.
 */
export function useBlurredCopies(
  urls: readonly string[], size: Size | undefined, style: BlurStyle,
): ReadonlyMap<string, string> | undefined {
  const [ready, setReady] = useState<{ key: string; copies: ReadonlyMap<string, string> } | undefined>(undefined);
  const key = size ? `${keyOf("", size, style)}\n${urls.join("\n")}` : "";
  // eslint-disable-next-line react-hooks/exhaustive-deps
  const known = useMemo(() => madeCopies(urls, size, style), [key]);
  useEffect(() => {
    if (known || !size || urls.length === 0 || size.width <= 0 || size.height <= 0) return;
    let live = true;
    void Promise.all(urls.map((url) => blurredCopy(url, size, style))).then((copied) => {
      if (!live || copied.some((copy) => !copy)) return;
      setReady({ key, copies: new Map(urls.map((url, index) => [url, copied[index]!])) });
    });
    return () => {
      live = false;
    };
    // The key stands for the size, the style and the URLs.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [key, !known]);
  return ready?.key === key ? ready.copies : known;
}

/** Forgets every copy made (tests). */
export function resetBlurredCopies(): void {
  copies = new Map();
  made = new Map();
  queue = Promise.resolve();
}
