// Starts the built localcloud binary on a free loopback port over a fresh data folder.
import { execFileSync, spawn, type ChildProcess } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";

const frontend = resolve(__dirname, "../..");
export const localcloudBin = resolve(frontend, process.env.LOCALCLOUD_BIN ?? "../build/bin/localcloud");

export interface Localcloud {
  origin: string;
  port: number;
  data: string;
  /** Runs a localcloud command against the same data folder and returns its standard output. */
  cli: (...args: string[]) => string;
  stop: () => Promise<void>;
}

/** A seed folder written by a test: documents by collection and id, files and accounts. */
export interface SeedSpec {
  documents: Record<string, Record<string, object>>;
  files?: { path: string; contentType: string; bytes: Buffer }[];
  users?: { email: string; passwordEnv: string; uid?: string; admin?: boolean }[];
}

export function writeSeed(dir: string, spec: SeedSpec) {
  mkdirSync(dir, { recursive: true });
  for (const [collection, docs] of Object.entries(spec.documents)) {
    mkdirSync(join(dir, "documents", collection), { recursive: true });
    for (const [id, fields] of Object.entries(docs))
      writeFileSync(join(dir, "documents", collection, `${id}.json`), JSON.stringify(fields, null, 2));
  }
  const files = (spec.files ?? []).map((f, i) => {
    const source = `media/file-${i}`;
    mkdirSync(dirname(join(dir, source)), { recursive: true });
    writeFileSync(join(dir, source), f.bytes);
    return { path: f.path, source, contentType: f.contentType };
  });
  writeFileSync(join(dir, "files.json"), JSON.stringify(files));
  writeFileSync(join(dir, "users.json"), JSON.stringify(spec.users ?? []));
}

export async function startLocalcloud(spec: SeedSpec, env: Record<string, string>, args: string[] = []): Promise<Localcloud> {
  const work = mkdtempSync(join(tmpdir(), "localcloud-contract-"));
  const data = join(work, "data");
  const seed = join(work, "seed");
  writeSeed(seed, spec);
  const fullEnv = { ...process.env, ...env };
  const cli = (...a: string[]) => execFileSync(localcloudBin, [...a, "--data", data], { env: fullEnv, encoding: "utf8" });
  cli("seed", seed);
  const child: ChildProcess = spawn(localcloudBin, ["serve", "--data", data, "--port", "0", ...args], {
    env: fullEnv,
    stdio: ["ignore", "pipe", "pipe"],
  });
  const port = await new Promise<number>((ok, fail) => {
    let out = "";
    let err = "";
    const timer = setTimeout(() => fail(new Error(`localcloud did not start: ${err}`)), 30_000);
    child.stdout!.on("data", (chunk) => {
      out += String(chunk);
      const m = /listening on http:\/\/127\.0\.0\.1:(\d+)/.exec(out);
      if (m) {
        clearTimeout(timer);
        ok(Number(m[1]));
      }
    });
    child.stderr!.on("data", (chunk) => (err += String(chunk)));
    child.on("exit", (code) => {
      clearTimeout(timer);
      fail(new Error(`localcloud exited with ${code}: ${err}`));
    });
  });
  return {
    origin: `http://127.0.0.1:${port}`,
    port,
    data,
    cli,
    stop: async () => {
      if (child.exitCode === null) {
        const exited = new Promise((ok) => child.once("exit", ok));
        child.kill("SIGTERM");
        await exited;
      }
      rmSync(work, { recursive: true, force: true });
    },
  };
}
