import { defineConfig, type Plugin } from "vite";
import react from "@vitejs/plugin-react";
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
// @ts-expect-error plain JavaScript build script
import { generateAll } from "./scripts/generate.mjs";
import { iconFontSubset, usedIconGlyphs } from "./scripts/icon-font.mjs";
import { system } from "./components/theme/system.ts";
import { globalStyleSheet } from "./components/theme/globalSheet.ts";

// Two pages: the kiosk ("main") and the header strip of tool windows ("toolHeader").
// Scripts and styles carry 8-character content hashes; "/common/" files keep fixed names.

// Generated sources and pictures (illustration drawings, /common/ artwork) must exist before
// anything resolves them: builds, the dev server and the unit tests all load this file first.
generateAll(import.meta.dirname);

/** Address of the icon-font style sheet; self-hosted by default so icons draw offline. */
const iconFontStylesheet = process.env.VELTRANO_ICON_FONT_CSS || "/common/material-symbols/outlined.css";

const interFonts = {
  "common/fonts/Inter-VariableFont.ttf": "/usr/share/fonts/truetype/inter-vf/Inter-roman.var.ttf",
  "common/fonts/Inter-Italic-VariableFont.ttf": "/usr/share/fonts/truetype/inter-vf/Inter-italic.var.ttf",
};

function staticFiles(): Plugin {
  return {
    name: "veltrano-static-files",
    transformIndexHtml: {
      order: "pre",
      handler: (html) => html.replaceAll("%ICON_FONT_STYLESHEET%", iconFontStylesheet),
    },
    generateBundle() {
      for (const [fileName, from] of Object.entries(interFonts)) {
        this.emitFile({ type: "asset", fileName, source: readFileSync(from) });
      }
      const symbols = resolve(import.meta.dirname, "node_modules/material-symbols");
      this.emitFile({ type: "asset", fileName: "common/material-symbols/outlined.css", source: readFileSync(resolve(symbols, "outlined.css")) });
      this.emitFile({
        type: "asset",
        fileName: "common/material-symbols/material-symbols-outlined.woff2",
        // Only the ligatures the pages draw: a few kilobytes instead of megabytes.
        source: iconFontSubset(import.meta.dirname, resolve(symbols, "material-symbols-outlined.woff2"), usedIconGlyphs(import.meta.dirname)),
      });
    },
  };
}

// The design system's global styles, last in the head where its provider would have inserted them
// (the pages' provider is handed the system without them). Added after the build's own processing
// of the page, which would rewrite the sheet and drop its layer-order statement.
function systemGlobalStyles(): Plugin {
  const sheet = globalStyleSheet(system);
  if (/<\/style/i.test(sheet)) throw new Error("the design system's global styles would end their style element early");
  return {
    name: "veltrano-system-global-styles",
    transformIndexHtml: {
      order: "post",
      handler: () => [{ tag: "style", attrs: { "data-system-globals": "" }, children: sheet, injectTo: "head" }],
    },
  };
}

export default defineConfig({
  plugins: [react(), staticFiles(), systemGlobalStyles()],
  resolve: { alias: { "@": resolve(import.meta.dirname) } },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    sourcemap: false,
    chunkSizeWarningLimit: 4096,
    rollupOptions: {
      input: {
        main: resolve(import.meta.dirname, "index.html"),
        toolHeader: resolve(import.meta.dirname, "tool-header/index.html"),
      },
      output: {
        entryFileNames: "assets/[name]-[hash:8].js",
        chunkFileNames: "assets/[name]-[hash:8].js",
        assetFileNames: "assets/[name]-[hash:8][extname]",
        // What the pages load at start ("$initial": a page's static imports) and more than one
        // entry uses (the two pages, the lazily loaded modules) goes into the one shared module
        // "index", which both pages preload. What only lazily loaded modules share (the video
        // players' streaming engine, some 560 KB) stays in a chunk of its own, loaded with them,
        // not with every page and every tool window.
        codeSplitting: {
          groups: [
            { name: "index", minShareCount: 2, tags: ["$initial"] },
          ],
        },
      },
    },
  },
  publicDir: "public",
  test: {
    environment: "jsdom",
    globals: true,
    setupFiles: ["./tests/setup.ts"],
    include: ["**/*.test.{ts,tsx}"],
    // Generous limits: the suite also runs while the C++ build and browser tests load the machine,
    // and there the question screen's first test, 10 s when run alone, took 45 s in the whole suite.
    // A test stopped at its limit runs on into the next ones of its file and fails them too.
    testTimeout: 120_000,
    hookTimeout: 120_000,
    exclude: ["node_modules/**", "dist/**", "dist-gallery/**", "tests/browser/**", "tests/e2e/**", "tests/contract/**"],
  },
});
