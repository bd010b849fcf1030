// One spelling rule for the page and the build scripts, so it lives in plain JavaScript.

/** "africa-middle-east" gives "AfricaMiddleEast", "badge-2" gives "Badge2"; a hyphen not followed by a word character stays. */
export function toPascalCase(text) {
  return text.replace(/(^|-)([A-Za-z0-9_])/g, (_, _hyphen, ch) => ch.toUpperCase());
}
