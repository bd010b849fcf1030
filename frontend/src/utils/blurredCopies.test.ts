import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { renderHook, waitFor } from "@testing-library/react";
import { blurredCopy as copyOf, resetBlurredCopies, useBlurredCopies, type BlurStyle } from "./blurredCopies";

const glass: BlurStyle = { blur: 10, edges: "transparent" };
const blurredCopy = (url: string, size: { width: number; height: number }, style = glass) => copyOf(url, size, style);

// jsdom neither loads pictures nor draws: a picture loads unless its URL is in `failing`, and a
// canvas hands back blank pixels.
const failing = new Set<string>();
const loads: string[] = [];
const revoked: string[] = [];

beforeEach(() => {
  failing.clear();
  loads.length = 0;
  revoked.length = 0;
  resetBlurredCopies();
  vi.stubGlobal("Image", class {
    naturalWidth = 4;
    naturalHeight = 3;
    crossOrigin = "";
    decoding = "";
    onload: (() => void) | null = null;
    onerror: (() => void) | null = null;
    set src(url: string) {
      loads.push(url);
      setTimeout(() => (failing.has(url) ? this.onerror?.() : this.onload?.()), 0);
    }
  });
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(() => ({
    drawImage() {}, putImageData() {},
    getImageData: (_x: number, _y: number, w: number, h: number) => ({ data: new Uint8ClampedArray(w * h * 4) }),
  }) as unknown as CanvasRenderingContext2D);
  vi.spyOn(HTMLCanvasElement.prototype, "toBlob").mockImplementation((done) => done(new Blob()));
  let made = 0;
  vi.spyOn(URL, "createObjectURL").mockImplementation(() => `blob:copy-${++made}`);
  vi.spyOn(URL, "revokeObjectURL").mockImplementation((url) => void revoked.push(url));
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
});
afterEach(() => {
  resetBlurredCopies();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const screen = { width: 1920, height: 1080 };

describe("blurredCopy", () => {
  it("makes a copy for each blur style of a picture", async () => {
    const backdrop: BlurStyle = { blur: 10, edges: "extend" };
    const [filtered, behind] = await Promise.all([blurredCopy("a.png", screen), blurredCopy("a.png", screen, backdrop)]);
    expect(behind).not.toBe(filtered);
    expect(await blurredCopy("a.png", screen, { ...backdrop })).toBe(behind);
    expect(loads).toEqual(["a.png", "a.png"]);
  });

  it("makes each picture's copy once per screen size", async () => {
    const [a, b, again] = await Promise.all([blurredCopy("a.png", screen), blurredCopy("b.png", screen), blurredCopy("a.png", screen)]);
    expect(a).toMatch(/^blob:/);
    expect(b).not.toBe(a);
    expect(again).toBe(a);
    const other = await blurredCopy("a.png", { width: 1080, height: 1920 });
    expect(other).not.toBe(a);
    expect(loads).toEqual(["a.png", "b.png", "a.png"]);
  });

  it("tries a picture that could not be read again when next asked, and makes the others meanwhile", async () => {
    failing.add("late.png");
    expect(await Promise.all([blurredCopy("late.png", screen), blurredCopy("ok.png", screen)])).toEqual([null, expect.stringMatching(/^blob:/)]);
    failing.clear();
    expect(await blurredCopy("late.png", screen)).toMatch(/^blob:/);
    expect(loads.filter((url) => url === "late.png")).toHaveLength(2);
  });

  it("gives up on a picture that neither loads nor fails, and makes the next", async () => {
    vi.useFakeTimers();
    try {
      // This picture's load never ends.
      vi.stubGlobal("Image", class {
        naturalWidth = 4;
        naturalHeight = 3;
        onload: (() => void) | null = null;
        set src(url: string) {
          loads.push(url);
          if (url !== "never.png") setTimeout(() => this.onload?.(), 0);
        }
      });
      const never = blurredCopy("never.png", screen);
      const next = blurredCopy("next.png", screen);
      await vi.advanceTimersByTimeAsync(10_000);
      expect(await never).toBeNull();
      await vi.advanceTimersByTimeAsync(10);
      expect(await next).toMatch(/^blob:/);
    } finally {
      vi.useRealTimers();
    }
  });

  it("lets the oldest copies go once many pictures have been asked for", async () => {
    const small = { width: 40, height: 40 };
    const first = await blurredCopy("picture-0.png", small);
    for (let i = 1; i <= 64; i++) await blurredCopy(`picture-${i}.png`, small);
    await Promise.resolve();
    expect(revoked).toEqual([first]);
    // It is made again when asked for again.
    expect(await blurredCopy("picture-0.png", small)).not.toBe(first);
  });
});

describe("useBlurredCopies", () => {
  it("has nothing until every copy is made, and a screen drawn again has them in its first drawing", async () => {
    const urls = ["a.png", "b.png"];
    const first = renderHook(() => useBlurredCopies(urls, screen, glass));
    expect(first.result.current).toBeUndefined();
    await waitFor(() => expect(first.result.current?.size).toBe(2));
    const copies = first.result.current!;
    first.unmount();
    const again = renderHook(() => useBlurredCopies(urls, screen, glass));
    expect(again.result.current).toEqual(copies);
    expect(loads).toEqual(urls);
  });

  it("has nothing when one of the pictures cannot be read", async () => {
    failing.add("b.png");
    const { result } = renderHook(() => useBlurredCopies(["a.png", "b.png"], screen, glass));
    await waitFor(() => expect(loads).toEqual(["a.png", "b.png"]));
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(result.current).toBeUndefined();
  });
});
