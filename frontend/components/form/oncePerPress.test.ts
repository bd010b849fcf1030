import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createOncePerPress } from "./oncePerPress";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("once per press", () => {
  it("keeps one of the two reports of a press, and the next press counts again", async () => {
    const chosen: string[] = [];
    const choose = (item: string) => chosen.push(item);
    const once = createOncePerPress<string>();
    once("north", choose);
    once("north", choose);
    expect(chosen).toEqual(["north"]);
    await vi.advanceTimersByTimeAsync(0);
    once("north", choose);
    expect(chosen).toEqual(["north", "north"]);
  });

  it("passes on a different item within the same task", () => {
    const chosen: string[] = [];
    const once = createOncePerPress<string>();
    once("north", (item) => chosen.push(item));
    once("south", (item) => chosen.push(item));
    expect(chosen).toEqual(["north", "south"]);
  });
});
