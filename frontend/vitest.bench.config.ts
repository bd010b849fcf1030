import { defineConfig } from "vitest/config";
import { resolve } from "node:path";

// Benchmarks that drive the real host over WebDriver (bench/<topic>/*.webdriver.ts, started by
// that topic's run.sh): one file at a time. Not part of any test run.
export default defineConfig({
  resolve: { alias: { "@": resolve(import.meta.dirname) } },
  test: {
    environment: "node",
    dir: resolve(import.meta.dirname, "../bench"),
    include: ["**/*.webdriver.ts"],
    testTimeout: 3_600_000,
    hookTimeout: 900_000,
    fileParallelism: false,
  },
});
