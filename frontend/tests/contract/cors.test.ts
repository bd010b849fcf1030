// CORS as a browser meets it: the kiosk origin and configured test origins (flag and environment)
// get preflights and headers for the Firebase client's own headers; any other origin is refused (403) without them.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { request } from "node:http";
import { startLocalcloud, type Localcloud } from "./localcloud-process";

let cloud: Localcloud;

beforeAll(async () => {
  cloud = await startLocalcloud({ documents: {} }, { LOCALCLOUD_ALLOW_ORIGINS: "http://127.0.0.1:5173,http://localhost:4173" }, [
    "--allow-origin",
    "http://127.0.0.1:9999",
  ]);
});
afterAll(async () => cloud?.stop());

function send(method: string, path: string, headers: Record<string, string>) {
  return new Promise<{ status: number; headers: Record<string, string | string[] | undefined> }>((ok, fail) => {
    const req = request(`${cloud.origin}${path}`, { method, headers }, (res) => {
      res.resume();
      res.on("end", () => ok({ status: res.statusCode ?? 0, headers: res.headers }));
    });
    req.on("error", fail);
    req.end();
  });
}

const firebaseHeaders = "authorization,content-type,x-client-version,x-firebase-gmpid,x-firebase-client,x-firebase-appcheck,firebase-instance-id-token";

describe("CORS", () => {
  it.each([
    ["the kiosk's own origin", "app://localhost", true],
    ["an origin from --allow-origin", "http://127.0.0.1:9999", true],
    ["an origin from LOCALCLOUD_ALLOW_ORIGINS", "http://localhost:4173", true],
    ["an origin that only starts like an allowed one", "http://127.0.0.1:51730", false],
    ["any other origin", "http://example.invalid", false],
  ])("preflight from %s", async (_case, origin, allowed) => {
    const pre = await send("OPTIONS", "/demo-veltrano/us-central1/getDocs", {
      Origin: origin,
      "Access-Control-Request-Method": "POST",
      "Access-Control-Request-Headers": firebaseHeaders,
    });
    expect(pre.status).toBe(allowed ? 204 : 403);
    expect(pre.headers["access-control-allow-origin"]).toBe(allowed ? origin : undefined);
    if (allowed) {
      const granted = String(pre.headers["access-control-allow-headers"]).toLowerCase();
      for (const h of firebaseHeaders.split(",")) expect(granted).toContain(h);
    }
    const get = await send("GET", "/v1/documents/facilities/x", { Origin: origin });
    expect(get.status).toBe(allowed ? 401 : 403);
    expect(get.headers["access-control-allow-origin"]).toBe(allowed ? origin : undefined);
  });
});
