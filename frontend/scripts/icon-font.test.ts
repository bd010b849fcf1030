import { describe, expect, it } from "vitest";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { iconFontSubset, usedIconGlyphs } from "./icon-font.mjs";

const frontend = resolve(__dirname, "..");
const fullFont = join(frontend, "node_modules/material-symbols/material-symbols-outlined.woff2");

describe("the icon font build", () => {
  it("finds the ligatures written as Icon texts in the page sources, and none of tests", () => {
    const dir = mkdtempSync(join(tmpdir(), "icon-glyphs-"));
    try {
      mkdirSync(join(dir, "src/views"), { recursive: true });
      mkdirSync(join(dir, "components"), { recursive: true });
      writeFileSync(join(dir, "src/views/A.tsx"), '<Icon size="sm">close</Icon>\n<Icon>\n  drag_indicator\n</Icon>');
      writeFileSync(join(dir, "components/B.tsx"), "<IconButton icon={<Icon data-x={1}>add</Icon>} /> <Icon>{name}</Icon>");
      writeFileSync(join(dir, "components/B.test.tsx"), "<Icon>only_in_a_test</Icon>");
      writeFileSync(join(dir, "components/C.ts"), "// <Icon>not_a_page_file</Icon>");
      expect(usedIconGlyphs(dir)).toEqual(["add", "close", "drag_indicator"]);
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });

  it("fails, naming it, for a ligature the font lacks", () => {
    expect(() => iconFontSubset(frontend, fullFont, ["close", "no_such_ligature"])).toThrow(/no_such_ligature/);
  });

  it("cuts the font to a few kilobytes", () => {
    const subset: Buffer = iconFontSubset(frontend, fullFont, usedIconGlyphs(frontend));
    expect(subset.subarray(0, 4).toString("latin1")).toBe("wOF2");
    expect(subset.length).toBeLessThan(50_000);
  });
});
