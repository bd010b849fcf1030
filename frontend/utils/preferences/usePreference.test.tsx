import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, renderHook } from "@testing-library/react";
import { setPageControl } from "./page";
import { resetPreferencePageState, usePreference, usePrefCurrentWorkspace } from "./usePreference";

const reload = vi.fn();
beforeEach(() => {
  localStorage.clear();
  reload.mockReset();
  resetPreferencePageState();
  setPageControl({ reload, assign: vi.fn() });
});
afterEach(() => {
  setPageControl(undefined);
  vi.restoreAllMocks();
});

type Pref = { mode: string };

describe("reading", () => {
  it.each([
    ["nothing stored", null, null],
    ["an empty text", "", null],
    ["the text undefined", "undefined", null],
    ["JSON null", "null", null],
    ["a value of this version, without its version", JSON.stringify({ mode: "a", _version: 1 }), { mode: "a" }],
  ])("%s", (_name, raw, expected) => {
    if (raw !== null) localStorage.setItem("pref", raw);
    const { result } = renderHook(() => usePreference<Pref>("pref", null, 1));
    expect(result.current[0]).toEqual(expected);
    expect(reload).not.toHaveBeenCalled();
  });

  it("text that is not JSON reads as the initial value and logs the parse error", () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    localStorage.setItem("pref", "{oops");
    const { result } = renderHook(() => usePreference<Pref>("pref", null, 1));
    expect(result.current[0]).toBeNull();
    expect(error).toHaveBeenCalledWith("Error parsing JSON:", expect.any(SyntaxError));
  });
});

describe("versions", () => {
  it.each([
    ["another version", { mode: "a", _version: 0 }],
    ["no version", { mode: "a" }],
  ])("a value with %s is reset to null and the page reloads once", (_name, stored) => {
    localStorage.setItem("pref", JSON.stringify(stored));
    const { result } = renderHook(() => usePreference<Pref>("pref", null, 1));
    expect(result.current[0]).toBeNull();
    expect(localStorage.getItem("pref")).toBe("null");
    expect(reload).toHaveBeenCalledTimes(1);
    // After the reload the null value passes the version rule.
    resetPreferencePageState();
    reload.mockReset();
    renderHook(() => usePreference<Pref>("pref", null, 1));
    expect(reload).not.toHaveBeenCalled();
  });

  it("a non-null initial value is stored with the current version", () => {
    localStorage.setItem("pref", JSON.stringify({ mode: "old", _version: 3 }));
    renderHook(() => usePreference<Pref>("pref", { mode: "fresh" }, 4));
    expect(JSON.parse(localStorage.getItem("pref")!)).toEqual({ mode: "fresh", _version: 4 });
  });

  it("several stale preferences reload the page only once", () => {
    localStorage.setItem("p1", JSON.stringify({ mode: "a", _version: 0 }));
    localStorage.setItem("p2", JSON.stringify({ mode: "b", _version: 0 }));
    renderHook(() => [usePreference<Pref>("p1", null, 1), usePreference<Pref>("p2", null, 1)]);
    expect(reload).toHaveBeenCalledTimes(1);
  });

  it("a reset that can't be stored hands out the initial value and does not reload", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    localStorage.setItem("pref", JSON.stringify({ mode: "a", _version: 0 }));
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("quota");
    });
    const { result } = renderHook(() => usePreference<Pref>("pref", null, 1));
    expect(result.current[0]).toBeNull();
    expect(reload).not.toHaveBeenCalled();
    expect(warn).toHaveBeenCalled();
  });
});

describe("writing", () => {
  it("stores values with their version, false values as null, and updates other hooks of the key", () => {
    const a = renderHook(() => usePreference<Pref>("pref", null, 2));
    const b = renderHook(() => usePreference<Pref>("pref", null, 2));
    act(() => a.result.current[1]({ mode: "x" }));
    expect(JSON.parse(localStorage.getItem("pref")!)).toEqual({ mode: "x", _version: 2 });
    expect(b.result.current[0]).toEqual({ mode: "x" });
    act(() => a.result.current[1](null));
    expect(localStorage.getItem("pref")).toBe("null");
    expect(b.result.current[0]).toBeNull();
  });

  it("a function receives the value as stored, version included", () => {
    localStorage.setItem("pref", JSON.stringify({ mode: "x", _version: 2 }));
    const { result } = renderHook(() => usePreference<Pref>("pref", null, 2));
    const seen: unknown[] = [];
    act(() => result.current[1]((stored) => (seen.push(stored), { mode: `${stored?.mode}y` })));
    expect(seen).toEqual([{ mode: "x", _version: 2 }]);
    expect(result.current[0]).toEqual({ mode: "xy" });
  });

  it("picks up a change made by another page through the storage event", () => {
    const { result } = renderHook(() => usePrefCurrentWorkspace());
    expect(result.current[0]).toBe("");
    act(() => {
      localStorage.setItem("current-workspace", JSON.stringify("w7"));
      window.dispatchEvent(new StorageEvent("storage", { key: "current-workspace" }));
    });
    expect(result.current[0]).toBe("w7");
  });
});

describe("identity", () => {
  it("hands out the same value and setter while nothing changes, and a new value after a write", () => {
    localStorage.setItem("pref", JSON.stringify({ mode: "a", _version: 1 }));
    const { result, rerender } = renderHook(() => usePreference<Pref>("pref", null, 1));
    const [value, setter] = result.current;
    rerender();
    rerender();
    expect(result.current[0]).toBe(value);
    expect(result.current[1]).toBe(setter);
    act(() => setter({ mode: "b" }));
    expect(result.current[0]).toEqual({ mode: "b" });
    expect(result.current[0]).not.toBe(value);
    expect(result.current[1]).toBe(setter);
  });
});
