import { describe, expect, it } from "vitest";
import { getDroppedOrder } from "./dragOrder";

const names = ["ann", "bob", "cid", "dee"].map((id) => ({ id }));
const ids = (list: { id: string }[] | null) => list && list.map((item) => item.id);

describe("order after a drop", () => {
  it.each([
    ["first onto third", "ann", "cid", ["bob", "cid", "ann", "dee"]],
    ["last onto first", "dee", "ann", ["dee", "ann", "bob", "cid"]],
    ["neighbour down", "bob", "cid", ["ann", "cid", "bob", "dee"]],
    ["third onto second", "cid", "bob", ["ann", "cid", "bob", "dee"]],
    ["onto itself", "bob", "bob", null],
    ["outside the list", "bob", null, null],
    ["over an unknown id", "bob", "zed", null],
  ] as const)("%s", (_name, active, over, expected) => {
    expect(ids(getDroppedOrder(names, active, over))).toEqual(expected);
    expect(ids(names)).toEqual(["ann", "bob", "cid", "dee"]);
  });
});
