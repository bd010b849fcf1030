import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";
import { resolve } from "node:path";

// Two pages: the kiosk ("main") and the header strip of tool windows ("toolHeader").
// Scripts and styles carry 8-character content hashes; "/common/" files keep fixed names.
export default defineConfig({
  plugins: [react()],
  resolve: { alias: { "@": resolve(__dirname) } },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    sourcemap: false,
    rollupOptions: {
      input: {
        main: resolve(__dirname, "index.html"),
        toolHeader: resolve(__dirname, "tool-header/index.html"),
      },
      output: {
        entryFileNames: "assets/[name]-[hash:8].js",
        chunkFileNames: "assets/[name]-[hash:8].js",
        assetFileNames: "assets/[name]-[hash:8][extname]",
      },
    },
  },
  publicDir: "public",
  test: {
    environment: "jsdom",
    globals: true,
    setupFiles: ["./tests/setup.ts"],
    include: ["**/*.test.{ts,tsx}"],
    exclude: ["node_modules/**", "dist/**", "dist-gallery/**", "tests/browser/**", "tests/e2e/**", "tests/contract/**"],
  },
});
