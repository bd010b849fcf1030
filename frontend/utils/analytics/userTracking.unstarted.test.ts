// Without a start (no key, or a page outside the shell) the library is handed nothing to keep.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const track = vi.fn(() => ({ promise: Promise.resolve() }));
const init = vi.fn();

// Each test imports the adapter afresh, with a library that has been handed nothing yet.
beforeEach(() => {
  vi.resetModules();
  vi.doMock("@amplitude/analytics-browser", () => ({ track, init }));
  track.mockClear();
  init.mockClear();
});
afterEach(() => {
  vi.doUnmock("@amplitude/analytics-browser");
  vi.unstubAllEnvs();
  vi.restoreAllMocks();
});

describe("usage analytics that were never started", () => {
  it.each([
    ["no start at all", false],
    ["a start without a key", true],
  ])("%s: events go nowhere and nothing is queued", async (_name, startWithoutKey) => {
    vi.stubEnv("VITE_ANALYTICS_KEY_FACILITIES", "");
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const tracking = await import("./userTracking");
    if (startWithoutKey) tracking.initTracking("Facilities", { facility: "F" });
    for (let i = 0; i < 100; i++) tracking.trackEvent("Session Ended", { method: "settings" });
    expect(track).not.toHaveBeenCalled();
    expect(init).not.toHaveBeenCalled();
    expect(tracking.isTrackingStarted()).toBe(false);
  });

  it("a start with a key sends, and what was tracked while the library loaded goes first, in order", async () => {
    vi.stubEnv("VITE_ANALYTICS_KEY_FACILITIES", "0123456789abcdef0123456789abcdef");
    const tracking = await import("./userTracking");
    tracking.initTracking("Facilities", { facility: "F" });
    tracking.trackEvent("Session Started");
    tracking.updateDefaultTrackingProperties({ companyName: "Ada" });
    tracking.trackEvent("Layout Back", { layout: 2 });
    await tracking.whenTrackingLoaded();
    tracking.trackEvent("Session Ended");
    expect(init).toHaveBeenCalledTimes(1);
    expect(track.mock.calls).toEqual([
      ["Session Started", { facility: "F" }],
      ["Layout Back", { facility: "F", companyName: "Ada", layout: 2 }],
      ["Session Ended", { facility: "F", companyName: "Ada" }],
    ]);
  });

  it("a library that fails to load drops what waited and keeps nothing more", async () => {
    vi.doMock("@amplitude/analytics-browser", () => {
      throw new Error("chunk did not arrive");
    });
    vi.stubEnv("VITE_ANALYTICS_KEY_FACILITIES", "0123456789abcdef0123456789abcdef");
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const tracking = await import("./userTracking");
    tracking.initTracking("Facilities");
    tracking.trackEvent("Session Started");
    await tracking.whenTrackingLoaded();
    expect(tracking.isTrackingStarted()).toBe(false);
    tracking.trackEvent("Session Ended");
    expect(track).not.toHaveBeenCalled();
    expect(error).toHaveBeenCalledWith("The analytics library did not load", expect.any(Error));
  });
});
