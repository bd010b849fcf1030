// The design system's global styles (the layer order, the reset, base styles and token variables)
// written once into each page's HTML when it is built. The UI library's provider would otherwise turn
// those style objects into CSS text and insert it rule by rule at every page start, the largest part
// of the kiosk's first drawing. `pageSystem` is the same system without them, for the pages' provider.
import createCache from "@emotion/cache";
import { serializeStyles } from "@emotion/serialize";
import type { SystemContext } from "@chakra-ui/react";

type GlobalsOf = { _global: unknown[]; layers: { atRule: string }; _config: { disableLayers?: boolean } };

/** The CSS text the provider inserts for `sys`, in its order, through the same serializer and plugins. */
export function globalStyleSheet(sys: SystemContext): string {
  const { _global, layers, _config } = sys as unknown as GlobalsOf;
  // Without a document (the build) the cache hands the rules back; with one (tests) it writes them
  // into style elements, here under a detached element of our own.
  const container = typeof document === "undefined" ? undefined : document.createElement("div");
  const cache = createCache({ key: "css", container, speedy: false });
  const rules = (styles: unknown) => {
    const written = cache.insert("", serializeStyles([styles as never], undefined, {}), cache.sheet, false);
    return typeof written === "string" ? written : "";
  };
  const text = (_config.disableLayers ? "" : rules(layers.atRule)) + rules(_global);
  return container ? container.textContent ?? "" : text;
}

/** `sys` for a page whose HTML already holds `globalStyleSheet(sys)`: the provider inserts nothing. */
export function withoutGlobalStyles(sys: SystemContext): SystemContext {
  const own = sys as unknown as GlobalsOf;
  return { ...sys, _global: [], _config: { ...own._config, disableLayers: true } } as unknown as SystemContext;
}
