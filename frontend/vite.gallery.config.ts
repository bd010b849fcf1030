import { defineConfig, mergeConfig } from "vite";
import { resolve } from "node:path";
import base from "./vite.config.ts";

// Builds the kit gallery into dist-gallery/ (never into the executable).
export default mergeConfig(base, defineConfig({
  build: {
    outDir: "dist-gallery",
    rollupOptions: { input: { gallery: resolve(import.meta.dirname, "gallery/index.html") } },
  },
}));
