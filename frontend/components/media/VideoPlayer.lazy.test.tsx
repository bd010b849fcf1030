import { describe, expect, it, vi } from "vitest";
import { screen } from "@testing-library/react";
import { renderWithKit } from "@/components/overlays/renderWithKit";
import { configure } from "@testing-library/react";

// Lazily loaded libraries can take a while on a busy machine.
configure({ asyncUtilTimeout: 10_000 });

const loaded = vi.hoisted(() => ({ count: 0 }));
vi.mock("react-player", () => {
  loaded.count += 1;
  return { default: (p: { src?: string }) => <div data-testid="player">{p.src}</div> };
});

describe("VideoPlayer loading", () => {
  it("loads the player library only when the first video is drawn", async () => {
    const { VideoPlayer } = await import("./VideoPlayer");
    expect(loaded.count).toBe(0);
    renderWithKit(<VideoPlayer src="/clip.mp4" />);
    expect(await screen.findByTestId("player")).toHaveTextContent("/clip.mp4");
    expect(loaded.count).toBe(1);
  });
});
