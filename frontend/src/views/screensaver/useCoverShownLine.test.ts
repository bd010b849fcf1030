import { renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { COVER_SHOWN_LINE, useCoverAhead, useCoverShownLine } from "./useScreensaver";

let decode: ReturnType<typeof vi.fn<(src: string) => Promise<void>>>;
let info: { mock: { calls: unknown[][] } };
const frames: FrameRequestCallback[] = [];
const runFrames = () => {
  while (frames.length) frames.shift()!(0);
};
const settle = async () => {
  for (let i = 0; i < 3; i++) await Promise.resolve();
  runFrames();
};

beforeEach(() => {
  decode = vi.fn((_src: string) => Promise.resolve());
  // jsdom decodes nothing: the picture's decoding is the test's to decide.
  Object.defineProperty(HTMLImageElement.prototype, "decode", {
    configurable: true,
    value(this: HTMLImageElement) {
      return decode(this.src);
    },
  });
  vi.spyOn(window, "requestAnimationFrame").mockImplementation((cb) => frames.push(cb));
  info = vi.spyOn(console, "info").mockImplementation(() => undefined);
});
afterEach(() => {
  delete (HTMLImageElement.prototype as { decode?: unknown }).decode;
  frames.length = 0;
  vi.restoreAllMocks();
});

const said = () => info.mock.calls.filter(([line]: unknown[]) => line === COVER_SHOWN_LINE).length;

describe("the attract screen's cover line", () => {
  it.each([
    ["a picture that decodes", () => Promise.resolve()],
    ["a picture that fails to decode (drawn as far as it can be)", () => Promise.reject(new Error("bad picture"))],
  ])("is said once, two frames after %s", async (_name, outcome) => {
    decode.mockImplementation(outcome);
    renderHook(() => useCoverShownLine("file:///cover.jpg"));
    for (let i = 0; i < 3; i++) await Promise.resolve();
    expect(said()).toBe(0);
    expect(frames).toHaveLength(1);
    frames.shift()!(0);
    expect(said()).toBe(0);
    await settle();
    expect(said()).toBe(1);
    expect(decode).toHaveBeenCalledWith("file:///cover.jpg");
  });

  it("says nothing without a picture, nor for a screen left before its picture was drawn", async () => {
    renderHook(() => useCoverShownLine(undefined));
    await settle();
    const left = renderHook(() => useCoverShownLine("file:///cover.jpg"));
    left.unmount();
    await settle();
    expect(said()).toBe(0);
  });
});

describe("the attract screen's cover, decoded ahead", () => {
  it.each<[string, string | undefined, boolean, string[]]>([
    ["loading done", "file:///cover.jpg", true, ["file:///cover.jpg"]],
    ["loading not done", "file:///cover.jpg", false, []],
    ["no picture", undefined, true, []],
  ])("with %s decodes %j", (_name, url, ready, decoded) => {
    renderHook(() => useCoverAhead(url, ready));
    expect(decode.mock.calls.map(([src]) => src)).toEqual(decoded);
  });

  it("decodes once loading is done, and again only for another picture", () => {
    const { rerender } = renderHook(({ url, ready }) => useCoverAhead(url, ready), {
      initialProps: { url: "file:///cover.jpg", ready: false },
    });
    rerender({ url: "file:///cover.jpg", ready: true });
    rerender({ url: "file:///cover.jpg", ready: true });
    rerender({ url: "file:///other.jpg", ready: true });
    expect(decode.mock.calls.map(([src]) => src)).toEqual(["file:///cover.jpg", "file:///other.jpg"]);
  });
});
