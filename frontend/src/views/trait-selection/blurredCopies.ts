// The pre-blurred copies of the screen's background pictures: each picture drawn once, as it
// covers the screen, small, blurred and kept as an object URL for the glass panels to show
// without a filter. Until a copy is ready (or when a picture cannot be read) the panels blur their
// copy with a CSS filter as before.
import { useEffect, useState } from "react";
import { BLUR_DOWNSCALE, blurPixels, coverRect } from "./blur";
import { GLASS_BLUR } from "./glass";

type Size = { width: number; height: number };

/** Copies by screen size and picture URL, oldest first. */
let copies = new Map<string, Promise<string | null>>();
/** More than a template's pictures at two window shapes; beyond it the oldest copies go. */
const MAX_COPIES = 64;

function loadPicture(url: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    // The pictures come from the page's own origin or the local file server, which allows it.
    image.crossOrigin = "anonymous";
    image.decoding = "async";
    image.onload = () => resolve(image);
    image.onerror = () => reject(new Error(`background picture not loaded: ${url}`));
    image.src = url;
  });
}

/** One frame's pause between pictures, so that preparing them never holds a frame up for long. */
const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/** Blurs one at a time, in the order asked. */
let queue: Promise<unknown> = Promise.resolve();

async function makeCopy(url: string, size: Size): Promise<string | null> {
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
  pixels.data.set(blurPixels(pixels.data, width, height, GLASS_BLUR / BLUR_DOWNSCALE));
  context.putImageData(pixels, 0, 0);
  const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, "image/png"));
  return blob ? URL.createObjectURL(blob) : null;
}

/** The blurred copy of a picture for a screen of this size; null when it cannot be made. */
export function blurredCopy(url: string, size: Size): Promise<string | null> {
  const key = `${Math.round(size.width)}x${Math.round(size.height)} ${url}`;
  let copy = copies.get(key);
  if (!copy) {
    copy = queue.then(() => makeCopy(url, size)).catch((error: unknown) => {
      console.warn(String(error));
      return null;
    });
    // A picture not read this time (not downloaded yet, say) is tried again when next asked for.
    void copy.then((made) => { if (!made && copies.get(key) === copy) copies.delete(key); });
    queue = copy;
    copies.set(key, copy);
    for (const [old, made] of copies) {
      if (copies.size <= MAX_COPIES) break;
      copies.delete(old);
      void made.then((oldCopy) => oldCopy && URL.revokeObjectURL(oldCopy));
    }
  }
  return copy;
}

/**
 * The blurred copies of these pictures for a screen of this size, once every one is ready; until
 * then (and for good when one cannot be made) nothing.
 */
export function useBlurredCopies(urls: readonly string[], size: Size | undefined): ReadonlyMap<string, string> | undefined {
  const [ready, setReady] = useState<{ key: string; copies: ReadonlyMap<string, string> } | undefined>(undefined);
  const key = size ? `${Math.round(size.width)}x${Math.round(size.height)}\n${urls.join("\n")}` : "";
  useEffect(() => {
    if (!size || urls.length === 0 || size.width <= 0 || size.height <= 0) return;
    let live = true;
    void Promise.all(urls.map((url) => blurredCopy(url, size))).then((made) => {
      if (!live || made.some((copy) => !copy)) return;
      setReady({ key, copies: new Map(urls.map((url, index) => [url, made[index]!])) });
    });
    return () => {
      live = false;
    };
    // The key stands for the size and the URLs.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [key]);
  return ready?.key === key ? ready.copies : undefined;
}

/** Forgets every copy made (tests). */
export function resetBlurredCopies(): void {
  copies = new Map();
  queue = Promise.resolve();
}
