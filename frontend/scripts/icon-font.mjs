// The icon font the pages load, cut at build time to the ligatures the code draws. The names come
// from the page sources themselves (every `<Icon …>name</Icon>`), so a new icon needs no list, and
// a name the font lacks fails the build instead of drawing as text.
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { existsSync, mkdirSync, readFileSync, readdirSync, renameSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

// The folders the two pages are built from (not tests, not the kit gallery).
const SOURCE_DIRS = ["src", "components", "utils", "tool-header"];
const ICON_TEXT = /<Icon\b[^>]*>\s*([^<{}\s]+)\s*<\/Icon>/g;

function* sourceFiles(dir) {
  for (const name of readdirSync(dir)) {
    const file = join(dir, name);
    if (statSync(file).isDirectory()) {
      if (name !== "node_modules" && name !== "generated") yield* sourceFiles(file);
    } else if (/\.tsx$/.test(name) && !/\.test\.tsx$/.test(name)) {
      yield file;
    }
  }
}

/** Every ligature name written as an `Icon`'s text in the page sources, sorted. */
export function usedIconGlyphs(frontendDir) {
  const names = new Set();
  for (const dir of SOURCE_DIRS) {
    const root = join(frontendDir, dir);
    if (!existsSync(root)) continue;
    for (const file of sourceFiles(root)) {
      for (const match of readFileSync(file, "utf8").matchAll(ICON_TEXT)) names.add(match[1]);
    }
  }
  return [...names].sort();
}

/**
 * The subset of `fullFont` (woff2) holding just `glyphs`, made with Debian's fonttools and kept
 * between builds by content. Throws, naming the ligature, when the font has no glyph for one.
 */
export function iconFontSubset(frontendDir, fullFont, glyphs) {
  const script = resolve(frontendDir, "scripts/icon-font-subset.py");
  const key = createHash("sha256").update(readFileSync(fullFont)).update(readFileSync(script)).update(glyphs.join(",")).digest("hex");
  const dir = join(tmpdir(), "veltrano-icon-font");
  const cached = join(dir, `${key.slice(0, 20)}.woff2`);
  if (!existsSync(cached)) {
    mkdirSync(dir, { recursive: true });
    const temp = `${cached}.${process.pid}.tmp`;
    try {
      execFileSync("/usr/bin/python3", [script, fullFont, temp, ...glyphs], { stdio: ["ignore", "pipe", "pipe"] });
    } catch (error) {
      const text = String(error.stderr ?? error).trim();
      throw new Error(`The icon font could not be cut down: ${text}`);
    }
    renameSync(temp, cached);
  }
  return readFileSync(cached);
}
