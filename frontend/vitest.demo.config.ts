import { defineConfig } from "vitest/config";
import { resolve } from "node:path";

// The demo tour (scripts/demo/tour.ts): `make demo` without a display walks it through WebDriver in
// the kiosk it started, saving a picture of each step. Not part of any test run.
export default defineConfig({
  resolve: { alias: { "@": resolve(import.meta.dirname) } },
  test: {
    environment: "node",
    dir: resolve(import.meta.dirname, "../scripts/demo"),
    include: ["tour.ts"],
    testTimeout: 900_000,
    hookTimeout: 300_000,
    fileParallelism: false,
  },
});
