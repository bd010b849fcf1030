// Builds the front end's pages into a folder of the test's own. Vite refuses a second build of
// the same project while one runs (another test or developer may be building): wait and retry.
import { spawnSync } from "node:child_process";

export function viteBuild(frontend: string, outDir: string): void {
  for (let attempt = 0; ; attempt++) {
    const run = spawnSync("npx", ["vite", "build", "--outDir", outDir, "--emptyOutDir", "--logLevel", "error"], {
      cwd: frontend, encoding: "utf8",
    });
    if (run.status === 0) return;
    const output = `${run.stdout}${run.stderr}`;
    if (!output.includes("Found another Vite build process") || attempt >= 60) {
      throw new Error(`vite build failed: ${output}`);
    }
    spawnSync("sleep", ["5"]);
  }
}
