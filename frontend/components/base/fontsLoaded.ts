// Kept free of other imports: every page's text uses it, the tool header's too, and it must bring
// no module along that does work when loaded.

/**
 * Calls `listener` each time faces of the page's font set have finished loading, until the returned
 * function is called: text measured before was measured in another face.
 */
export function onFontsLoaded(listener: () => void): () => void {
  const fonts = typeof document === "undefined" ? undefined : (document as Document & { fonts?: FontFaceSet }).fonts;
  if (!fonts || typeof fonts.addEventListener !== "function") return () => {};
  fonts.addEventListener("loadingdone", listener);
  return () => fonts.removeEventListener("loadingdone", listener);
}
