// Fonts: Inter ships with the page; a workspace's own family comes from the fonts service and,
// inside the shell, is kept under "fonts/<family>/" with its "font.json", once per version.
import { useEffect } from "react";
import { hasShellBridge } from "@/utils/shell";
import { ensureDirectoryExists, makeFileSrc, readFile, saveFile, writeFile } from "@/utils/filesystem";
import { cssString, cssUrl } from "@/utils/css";

export type WorkspaceFontMeta = {
  family?: string;
  files?: Record<string, string>;
  version?: string;
  type: "google" | (string & {});
};

const env = import.meta.env as Record<string, string | undefined>;
/** Base address of the fonts service (ends with "/") and its API key: deployment settings. */
export const fontsServiceUrl = () => (env.VITE_FONTS_API_URL ?? "").trim();
export const fontsServiceKey = () => (env.VITE_FONTS_API_KEY ?? "").trim();

// A family or variant name becomes a folder or file name: nothing that could leave the folder.
// eslint-disable-next-line no-control-regex
const unsafeName = /[/\\]|\.\.|[\u0000-\u001f\u007f]/;
export const isSafeFontName = (name: string | undefined): name is string => !!name && !unsafeName.test(name);

const fontExtensions = new Set(["ttf", "otf", "woff", "woff2"]);
/** The extension of a font file's URL, from its last path segment, in its own letter case; "ttf" unless a known one. */
export function getFontExtension(url: string): string {
  let pathname = url.split(/[?#]/)[0];
  try {
    pathname = new URL(url).pathname;
  } catch {
    // not an absolute URL: take it as a path
  }
  const segment = pathname.split("/").pop() ?? "";
  const dot = segment.lastIndexOf(".");
  const ext = dot >= 0 ? segment.slice(dot + 1) : "";
  return fontExtensions.has(ext.toLowerCase()) ? ext : "ttf";
}

/** The service's listing of one family (first item), marked as a "google" font. */
export async function getGoogleFont(family: string): Promise<WorkspaceFontMeta> {
  const base = fontsServiceUrl();
  if (!base) throw new Error("No fonts service is configured");
  const url = new URL("webfonts/v1/webfonts", base.endsWith("/") ? base : base + "/");
  url.searchParams.set("key", fontsServiceKey());
  url.searchParams.set("family", family);
  const response = await fetch(url);
  if (!response.ok) throw new Error(`Fonts service answered ${response.status}`);
  const item = ((await response.json()) as { items?: WorkspaceFontMeta[] }).items?.[0];
  return { family: item?.family, files: item?.files, version: item?.version, type: "google" };
}

export const fontStyleId = (family: string) => `font-${family.replace(/\s+/g, "-")}`;

/** One font-face rule per variant, in a style element of its own (added once per family). */
export function loadFont(font: WorkspaceFontMeta): void {
  if (!font.family || !font.files) return;
  const id = fontStyleId(font.family);
  if (document.getElementById(id)) return;
  const rules = Object.entries(font.files).map(([variant, src]) => {
    const weight = variant.replace("italic", "").trim();
    const style = variant.includes("italic") ? "italic" : "normal";
    // A weight is a number or a keyword; anything else falls back to normal.
    const cssWeight = /^[0-9a-z]+$/i.test(weight) ? weight : "normal";
    return `@font-face { font-family: ${cssString(font.family!)}; src: ${cssUrl(src)}; font-weight: ${cssWeight}; font-style: ${style}; }`;
  });
  const element = document.createElement("style");
  element.id = id;
  element.textContent = rules.join("\n");
  document.head.appendChild(element);
}

const fontJsonPath = (family: string) => `fonts/${family}/font.json`;

async function readStoredFont(family: string): Promise<WorkspaceFontMeta | undefined> {
  try {
    return JSON.parse(await readFile(fontJsonPath(family))) as WorkspaceFontMeta;
  } catch {
    return undefined;
  }
}

/** Online: store the family's files when the service reports another version; true when it stored one. */
async function storeNewVersion(family: string): Promise<boolean> {
  const remote = await getGoogleFont(family);
  const stored = await readStoredFont(family);
  if (!remote.family || !remote.files || stored?.version === remote.version) return false;
  await ensureDirectoryExists(`fonts/${family}`);
  const files: Record<string, string> = {};
  for (const [variant, url] of Object.entries(remote.files)) {
    if (!isSafeFontName(variant)) throw new Error(`Refusing font variant name ${JSON.stringify(variant)}`);
    const relative = `fonts/${family}/${variant}.${getFontExtension(url)}`;
    await saveFile(url, relative);
    files[variant] = await makeFileSrc(relative);
  }
  // Stored under the theme's family name, so that it is found again whatever the service calls it.
  await writeFile(fontJsonPath(family), JSON.stringify({ ...remote, family, files }, null, 2));
  return true;
}

/** Loads the stored copy of a family, replacing what was loaded of it before. */
async function loadStoredFont(family: string, font: WorkspaceFontMeta): Promise<void> {
  // Local-file URLs change with every start of the host; rebuild them from the stored names.
  const files: Record<string, string> = {};
  for (const [variant, url] of Object.entries(font.files ?? {})) {
    files[variant] = await makeFileSrc(`fonts/${family}/${variant}.${getFontExtension(url)}`);
  }
  document.getElementById(fontStyleId(family))?.remove();
  loadFont({ ...font, family, files });
}

/**
 * Inside the shell: the stored copy loads at once; online, a new version from the fonts service is
 * then downloaded and loaded in its place. A fonts service that fails, never answers or isn't set
 * never keeps the stored copy from drawing.
 */
export async function getOrDownloadFont(family: string, online: boolean): Promise<void> {
  if (!isSafeFontName(family)) throw new Error(`Refusing font family name ${JSON.stringify(family)}`);
  const stored = await readStoredFont(family);
  if (stored) await loadStoredFont(family, stored);
  if (!online) return;
  let storedNew = false;
  try {
    storedNew = await storeNewVersion(family);
  } catch (error) {
    if (!stored) throw error;
    console.warn(`Font ${family}: no new version stored, the stored copy stays:`, error);
  }
  const font = storedNew ? await readStoredFont(family) : undefined;
  if (font) await loadStoredFont(family, font);
}

/** The Inter faces in the page's font set, once registered; a page registers them once. */
let defaultFaces: FontFace[] | undefined;

/**
 * Registers the Inter faces shipped with the page when the screen host first mounts. They join the
 * page's font set before they load, so that its loading events and its ready promise cover them
 * (text measured in another face listens for them). The upright face loads at once, as every screen
 * draws in it; the italic face loads when some text first asks for it, as few screens ever do (loading
 * it ahead cost every start another font load and a whole-page restyle). When a face fails to load
 * both leave the set again, and the next mount registers both afresh.
 */
export function useDefaultFont(): void {
  useEffect(() => {
    if (typeof FontFace === "undefined" || defaultFaces) return;
    const upright = new FontFace("Inter", "url(/common/fonts/Inter-VariableFont.ttf)", { style: "normal", weight: "100 900" });
    const italic = new FontFace("Inter", "url(/common/fonts/Inter-Italic-VariableFont.ttf)", { style: "italic", weight: "100 900" });
    const faces = [upright, italic];
    defaultFaces = faces;
    for (const face of faces) {
      document.fonts.add(face);
      face.loaded.catch((error) => {
        faces.forEach((each) => document.fonts.delete(each));
        if (defaultFaces === faces) defaultFaces = undefined;
        console.warn("Failed to load an Inter face:", error);
      });
    }
    void upright.load().catch(() => undefined);
  }, []);
}

/** Loads the theme's family whenever it or the online state changes. */
export function useLoadFont(fontFamily: string | undefined, online: boolean): void {
  useEffect(() => {
    const family = fontFamily || "Inter";
    if (family === "Inter") return;
    const attempt = hasShellBridge()
      ? getOrDownloadFont(family, online)
      : getGoogleFont(family).then((font) => loadFont(font));
    attempt.catch((error) => console.warn(`Font ${family} not loaded:`, error));
  }, [fontFamily, online]);
}
