import { describe, expect, it } from "vitest";
import { configure, fireEvent, waitFor } from "@testing-library/react";
import { renderWithKit } from "@/components/overlays/renderWithKit";
import { VideoPlayer } from "./VideoPlayer";

// Its own file: the fault shows only while the player library is loaded for the first time.
configure({ asyncUtilTimeout: 10_000 });

const video = () => document.querySelector("video");
const preview = () => document.querySelector<HTMLElement>(".react-player__preview");

describe("VideoPlayer on the page's first video", () => {
  it("keeps a tap made the moment the cover first appears", async () => {
    const tapped = new Promise<void>((done) => {
      const watch = new MutationObserver(() => {
        const cover = preview();
        if (!cover) return;
        watch.disconnect();
        fireEvent.click(cover);
        done();
      });
      watch.observe(document.body, { subtree: true, childList: true });
    });
    renderWithKit(<VideoPlayer src="/clip.mp4" cover="/cover.jpg" />);
    await tapped;
    await waitFor(() => expect(video()).not.toBeNull());
    expect(preview()).toBeNull();
  });
});
