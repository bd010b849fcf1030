// Without a start (no key, or a page outside the shell) the library is handed nothing to keep.
import { describe, expect, it, vi } from "vitest";

const track = vi.fn(() => ({ promise: Promise.resolve() }));
const init = vi.fn();
vi.mock("@amplitude/analytics-browser", () => ({ track, init }));

describe("usage analytics that were never started", () => {
  it.each([
    ["no start at all", false],
    ["a start without a key", true],
  ])("%s: events go nowhere and nothing is queued", async (_name, startWithoutKey) => {
    vi.resetModules();
    vi.stubEnv("VITE_ANALYTICS_KEY_FACILITIES", "");
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const tracking = await import("./userTracking");
    if (startWithoutKey) tracking.initTracking("Facilities", { facility: "F" });
    for (let i = 0; i < 100; i++) tracking.trackEvent("Session Ended", { method: "settings" });
    expect(track).not.toHaveBeenCalled();
    expect(init).not.toHaveBeenCalled();
    expect(tracking.isTrackingStarted()).toBe(false);
    vi.unstubAllEnvs();
  });

  it("a start with a key sends", async () => {
    vi.resetModules();
    vi.stubEnv("VITE_ANALYTICS_KEY_FACILITIES", "0123456789abcdef0123456789abcdef");
    const tracking = await import("./userTracking");
    tracking.initTracking("Facilities");
    tracking.trackEvent("Layout Back");
    expect(track).toHaveBeenCalledWith("Layout Back", expect.any(Object));
    vi.unstubAllEnvs();
  });
});
