import { defineConfig } from "vitest/config";
import { resolve } from "node:path";

// Node-side tests that drive real processes: headless Chromium through playwright-core,
// the local cloud binary, the Firebase web client. Each file starts what it needs on loopback.
export default defineConfig({
  resolve: { alias: { "@": resolve(import.meta.dirname) } },
  test: {
    environment: "node",
    include: ["tests/browser/**/*.test.ts", "tests/contract/**/*.test.ts", "tests/e2e/**/*.test.ts"],
    testTimeout: 120_000,
    hookTimeout: 180_000,
    fileParallelism: false,
  },
});
