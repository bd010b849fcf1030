import { defineConfig } from "vitest/config";
import { resolve } from "node:path";

// The real host driven over WebDriver (tests/e2e/webdriver): Xvfb, localcloud, WebKitWebDriver and
// the host, one file after another. Run by CTest (webdriver_<file>_host_e2e) once localcloud is built.
export default defineConfig({
  resolve: { alias: { "@": resolve(import.meta.dirname) } },
  test: {
    environment: "node",
    dir: resolve(import.meta.dirname, "../tests/e2e/webdriver"),
    include: ["**/*.test.ts"],
    testTimeout: 300_000,
    hookTimeout: 900_000,
    fileParallelism: false,
  },
});
