import { resolve } from "node:path";
import { describe, expect, it } from "vitest";
import { findCircles, readImportGraph } from "./importGraph";

describe("import graph", () => {
  it("finds a circle, also a long one, and nothing in a tree", () => {
    const graph = new Map([
      ["a.ts", ["b.ts"]], ["b.ts", ["c.ts"]], ["c.ts", ["a.ts", "d.ts"]], ["d.ts", []],
      ["e.ts", ["d.ts"]],
    ]);
    expect(findCircles(graph)).toEqual([["a.ts", "b.ts", "c.ts"]]);
    expect(findCircles(new Map([["x.ts", ["y.ts"]], ["y.ts", []]]))).toEqual([]);
  });

  it("the front end's modules import each other without a circle", () => {
    const root = resolve(import.meta.dirname, "../..");
    const graph = readImportGraph(root, ["src", "components", "utils", "types", "tool-header"]);
    expect(graph.size).toBeGreaterThan(100);
    expect(findCircles(graph).map((circle) => circle.join(" → "))).toEqual([]);
  });
});
