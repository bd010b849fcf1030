// @vitest-environment node
// The benchmarks' loopback folder server: a folder's files, and nothing outside the folder.
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { request } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
// @ts-expect-error: a plain script of the benchmarks, without type declarations
import { serveFolder } from "../../../bench/serve-folder.mjs";

let work: string;
let server: { url: string; close: () => void };

const get = (path: string) =>
  new Promise<{ status: number; type?: string; body: string }>((ok, fail) => {
    const address = new URL(server.url);
    request({ host: address.hostname, port: address.port, path }, (response) => {
      let body = "";
      response.on("data", (chunk) => (body += chunk));
      response.on("end", () => ok({ status: response.statusCode ?? 0, type: response.headers["content-type"], body }));
    }).on("error", fail).end();
  });

beforeAll(async () => {
  work = mkdtempSync(join(tmpdir(), "serve-folder-"));
  mkdirSync(join(work, "site", "sub"), { recursive: true });
  writeFileSync(join(work, "site", "index.html"), "page");
  writeFileSync(join(work, "site", "sub", "a.js"), "script");
  writeFileSync(join(work, "secret.txt"), "outside");
  server = await serveFolder(join(work, "site"));
});
afterAll(() => {
  server?.close();
  rmSync(work, { recursive: true, force: true });
});

describe("serveFolder", () => {
  it.each([
    ["/", 200, "text/html", "page"],
    ["/sub/a.js", 200, "text/javascript", "script"],
    ["/missing.png", 404, undefined, ""],
  ])("%s answers %i", async (path, status, type, body) => {
    expect(await get(path)).toEqual({ status, type, body });
  });

  it.each([
    "/..%2fsecret.txt",
    "/sub/..%2f..%2fsecret.txt",
    "/%2e%2e/secret.txt",
    "/..%5csecret.txt",
    "/%00",
    "/%E0%A4%A",
  ])("%s serves nothing outside the folder, and the server stays up", async (path) => {
    const answer = await get(path);
    expect(answer.status).toBe(404);
    expect(answer.body).not.toContain("outside");
    expect((await get("/")).status).toBe(200);
  });
});
