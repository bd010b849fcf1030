import { describe, expect, it, vi } from "vitest";
import { fireEvent, waitFor } from "@testing-library/react";
import { renderWithKit } from "@/components/overlays/renderWithKit";
import { VideoPlayer } from "./VideoPlayer";
import { configure } from "@testing-library/react";

// Lazily loaded libraries can take a while on a busy machine.
configure({ asyncUtilTimeout: 10_000 });

const video = () => document.querySelector("video");
const preview = () => document.querySelector<HTMLElement>(".react-player__preview");

describe("VideoPlayer", () => {
  it("shows the cover with its play mark; a tap swaps in the player, paused unless playing is set", async () => {
    const play = vi.spyOn(HTMLMediaElement.prototype, "play").mockImplementation(() => Promise.resolve());
    renderWithKit(<VideoPlayer src="/clip.mp4" cover="/cover.jpg" width="640px" height="360px" />);
    await waitFor(() => expect(preview()).not.toBeNull());
    const img = preview()!.querySelector("img")!;
    expect(img).toHaveAttribute("src", "/cover.jpg");
    expect(img).toHaveAttribute("draggable", "false");
    expect(img.style.objectFit).toBe("contain");
    expect(document.querySelector(".react-player__play-icon")).not.toBeNull();
    expect(video()).toBeNull();

    fireEvent.click(preview()!);
    await waitFor(() => expect(video()).not.toBeNull());
    expect(video()!.getAttribute("src")).toBe("/clip.mp4");
    expect(preview()).toBeNull();
    expect(play).not.toHaveBeenCalled();
    play.mockRestore();
  });

  it("replaces the preview by the player at once when the cover is taken away", async () => {
    const { rerender } = renderWithKit(<VideoPlayer src="/clip.mp4" cover="/cover.jpg" />);
    await waitFor(() => expect(preview()).not.toBeNull());
    rerender(<VideoPlayer src="/clip.mp4" />);
    await waitFor(() => expect(video()).not.toBeNull());
    expect(preview()).toBeNull();
  });

  it("without a cover shows the player straight away", async () => {
    renderWithKit(<VideoPlayer src="/clip.mp4" controls />);
    await waitFor(() => expect(video()).not.toBeNull());
    expect(video()!.hasAttribute("controls")).toBe(true);
  });

  it.each<[string, () => { style: { borderRadius: number } } | undefined, boolean]>([
    ["the same props", () => undefined, false],
    ["a new cover props object with the same content", () => ({ style: { borderRadius: 4 } }), false],
    ["a new handler for the preview tap", () => undefined, true],
  ])("a playing video stays when its parent draws again with %s", async (_name, coverProps, newHandler) => {
    const play = vi.spyOn(HTMLMediaElement.prototype, "play").mockImplementation(() => Promise.resolve());
    const draw = () => (
      <VideoPlayer src="/clip.mp4" cover="/cover.jpg" coverProps={coverProps()} playing onClickPreview={newHandler ? () => {} : undefined} />
    );
    const { rerender } = renderWithKit(draw());
    await waitFor(() => expect(preview()).not.toBeNull());
    fireEvent.click(preview()!);
    await waitFor(() => expect(video()).not.toBeNull());
    const shown = video();
    // A parent's timer tick: the player is drawn again with props of equal content.
    for (let tick = 0; tick < 3; tick++) rerender(draw());
    await new Promise((ok) => setTimeout(ok, 50));
    expect(preview()).toBeNull();
    expect(video()).toBe(shown);
    play.mockRestore();
  });

  it("shows the cover again when it changes to another picture", async () => {
    const { rerender } = renderWithKit(<VideoPlayer src="/clip.mp4" cover="/a.jpg" />);
    await waitFor(() => expect(preview()).not.toBeNull());
    fireEvent.click(preview()!);
    await waitFor(() => expect(video()).not.toBeNull());
    rerender(<VideoPlayer src="/clip.mp4" cover="/b.jpg" />);
    await waitFor(() => expect(preview()?.querySelector("img")).toHaveAttribute("src", "/b.jpg"));
  });

  // A <video> taken off the page with its src kept its decoding pipeline in the web view: one for
  // every attract screen video played.
  it.each<[string, boolean, (api: { rerender: (ui: React.ReactElement) => void; unmount: () => void }) => void]>([
    ["the player leaves the page", true, ({ unmount }) => unmount()],
    ["the cover comes back in its place", true, ({ rerender }) => rerender(<VideoPlayer src="/clip.mp4" cover="/cover.jpg" playing />)],
    ["its parent draws it again", false, ({ rerender }) => rerender(<VideoPlayer src="/clip.mp4" playing />)],
  ])("when %s, the video lets go of its source: %s", async (_name, released, change) => {
    const play = vi.spyOn(HTMLMediaElement.prototype, "play").mockImplementation(() => Promise.resolve());
    const pause = vi.spyOn(HTMLMediaElement.prototype, "pause").mockImplementation(() => {});
    const load = vi.spyOn(HTMLMediaElement.prototype, "load").mockImplementation(() => {});
    const api = renderWithKit(<VideoPlayer src="/clip.mp4" playing />);
    await waitFor(() => expect(video()).not.toBeNull());
    const shown = video()!;
    change(api);
    await new Promise((ok) => setTimeout(ok, 50));
    expect(shown.hasAttribute("src")).toBe(!released);
    expect(load.mock.contexts.includes(shown)).toBe(released);
    if (released) expect(pause.mock.contexts).toContain(shown);
    for (const spy of [play, pause, load]) spy.mockRestore();
  });

  it("starts again a playing video whose time stands still with its data at hand, until it leaves the page", async () => {
    const play = vi.spyOn(HTMLMediaElement.prototype, "play").mockImplementation(() => Promise.resolve());
    const pause = vi.spyOn(HTMLMediaElement.prototype, "pause").mockImplementation(() => {});
    vi.spyOn(HTMLMediaElement.prototype, "load").mockImplementation(() => {});
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const { unmount } = renderWithKit(<VideoPlayer src="/clip.mp4" playing />);
    await waitFor(() => expect(video()).not.toBeNull());
    const shown = video()!;
    // Stuck a few frames in: not paused, six seconds buffered, the time not moving.
    Object.defineProperties(shown, {
      paused: { get: () => false },
      currentTime: { get: () => 0.25 },
      buffered: { get: () => ({ length: 1, start: () => 0, end: () => 6 }) },
    });
    await waitFor(() => expect(pause.mock.contexts).toContain(shown), { timeout: 5000 });
    await waitFor(() => expect(play.mock.contexts.filter((c) => c === shown).length).toBeGreaterThan(0));
    const restarts = pause.mock.contexts.filter((c) => c === shown).length;
    unmount();
    await new Promise((ok) => setTimeout(ok, 3000));
    // One more pause at most: the one that lets go of the source.
    expect(pause.mock.contexts.filter((c) => c === shown).length).toBeLessThanOrEqual(restarts + 1);
    expect(warn).toHaveBeenCalledWith(expect.stringContaining("stood still"));
    vi.restoreAllMocks();
  });
});
