import { afterEach, expect, it, vi } from "vitest";
import { act, renderHook } from "@testing-library/react";
import { useOnline } from "./useOnline";

afterEach(() => vi.restoreAllMocks());

it.each([
  ["online", true, true],
  ["offline", false, false],
  ["no report", undefined, true],
])("starts from the browser's flag: %s", (_name, flag, expected) => {
  vi.spyOn(navigator, "onLine", "get").mockReturnValue(flag as boolean);
  expect(renderHook(() => useOnline()).result.current).toBe(expected);
});

it("follows the window's online and offline events while mounted", () => {
  const { result, unmount } = renderHook(() => useOnline());
  act(() => void window.dispatchEvent(new Event("offline")));
  expect(result.current).toBe(false);
  act(() => void window.dispatchEvent(new Event("online")));
  expect(result.current).toBe(true);
  const remove = vi.spyOn(window, "removeEventListener");
  unmount();
  expect(remove.mock.calls.map(([type]) => type).sort()).toEqual(["offline", "online"]);
});
