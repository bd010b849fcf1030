// Build-time generators: the illustration drawings, the static pictures under /common/ and the
// pictures the scripts import. Run from vite.config.ts (so builds and tests see the output) or by
// hand: `node scripts/generate.mjs`. Outputs are rewritten only when their text changes.
import { existsSync, mkdirSync, readFileSync, readdirSync, renameSync, rmSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { aboutLogoSvg, backgroundPng, commonSvgs, tilePng } from "./artwork.mjs";
import { drawingModule, toPascalCase } from "./kit-icons.mjs";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..");

function writeIfChanged(file, content) {
  if (existsSync(file) && Buffer.compare(readFileSync(file), Buffer.from(content)) === 0) return;
  mkdirSync(dirname(file), { recursive: true });
  // Several builds and test runs may load the config at once: each replaces the file whole.
  const temp = `${file}.${process.pid}.tmp`;
  writeFileSync(temp, content);
  renameSync(temp, file);
}

export function generateKitIcons(frontendDir = root) {
  const keys = JSON.parse(readFileSync(join(frontendDir, "components/KitIcon/kitIconKeys.json"), "utf8"));
  const outDir = join(frontendDir, "components/KitIcon/generated");
  mkdirSync(outDir, { recursive: true });
  const wanted = new Set(keys.map((k) => `${toPascalCase(k)}Icon.tsx`));
  for (const f of readdirSync(outDir)) if (f.endsWith(".tsx") && !wanted.has(f)) rmSync(join(outDir, f));
  for (const key of keys) writeIfChanged(join(outDir, `${toPascalCase(key)}Icon.tsx`), drawingModule(key));
}

export function generatePictures(frontendDir = root) {
  for (const [name, text] of Object.entries(commonSvgs())) writeIfChanged(join(frontendDir, "public/common", name), text);
  writeIfChanged(join(frontendDir, "src/assets/veltrano-logo.svg"), aboutLogoSvg());
  // The large background takes a moment to encode; it only changes with the generator.
  const stampFile = join(frontendDir, "assets/.generated-stamp");
  const stamp = readFileSync(join(frontendDir, "scripts/artwork.mjs"), "utf8").length.toString() +
    ":" + readFileSync(join(frontendDir, "scripts/artwork.mjs"), "utf8").split("").reduce((h, c) => (h * 31 + c.charCodeAt(0)) >>> 0, 7);
  const bg = join(frontendDir, "assets/default_veltrano-background.png");
  const tile = join(frontendDir, "assets/default_tile.png");
  if (!existsSync(bg) || !existsSync(tile) || !existsSync(stampFile) || readFileSync(stampFile, "utf8") !== stamp) {
    writeIfChanged(bg, backgroundPng());
    writeIfChanged(tile, tilePng());
    writeIfChanged(stampFile, stamp);
  }
}

export function generateAll(frontendDir = root) {
  generateKitIcons(frontendDir);
  generatePictures(frontendDir);
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) generateAll();
