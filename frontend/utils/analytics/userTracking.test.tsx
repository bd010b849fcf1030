// The adapter with the real analytics library, posting to a collector on loopback.
import { createServer, type Server } from "node:http";
import { act, fireEvent, screen } from "@testing-library/react";
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { initTracking, trackEvent, updateDefaultTrackingProperties, getProjectKey } from "./userTracking";
import { makeTemplateDocs, renderSession } from "@/src/components/providers/session.fixture";

type Posted = { api_key: string; events: { event_type: string; event_properties: Record<string, unknown> }[] };

const key = "0123456789abcdef0123456789abcdef";
const posted: Posted[] = [];
let server: Server;
let url = "";

beforeAll(async () => {
  server = createServer((req, res) => {
    let body = "";
    req.on("data", (chunk) => (body += chunk));
    req.on("end", () => {
      if (req.method === "POST") posted.push(JSON.parse(body) as Posted);
      res.writeHead(200, {
        "content-type": "application/json",
        "access-control-allow-origin": "*",
        "access-control-allow-headers": "*",
      });
      res.end(JSON.stringify({ code: 200, events_ingested: 1 }));
    });
  });
  await new Promise<void>((ok) => server.listen(0, "127.0.0.1", ok));
  url = `http://127.0.0.1:${(server.address() as { port: number }).port}/2/httpapi`;
  vi.stubEnv("VITE_ANALYTICS_KEY_FACILITIES", key);
  vi.stubEnv("VITE_ANALYTICS_SERVER_URL", url);
  // Started once, as the page does.
  initTracking("Facilities", { facility: "Harbour Branch" }, { defaultTracking: false, flushIntervalMillis: 10 });
});
beforeEach(() => {
  posted.length = 0;
});

afterAll(async () => {
  vi.unstubAllEnvs();
  if (server.listening) await new Promise((ok) => server.close(ok));
});

const events = () => posted.flatMap((p) => p.events.map((e) => ({ key: p.api_key, name: e.event_type, properties: e.event_properties })));

async function until(check: () => boolean) {
  for (let i = 0; i < 200 && !check(); i++) await new Promise((ok) => setTimeout(ok, 50));
}

// In declaration order: the last test takes the collector away.
describe("usage analytics", { shuffle: false }, () => {
  it("reads the project's key from its build setting", () => {
    expect(getProjectKey("Facilities")).toBe(key);
  });

  it("sends events to the configured address with the default properties under the event's own", async () => {
    updateDefaultTrackingProperties({ companyName: "Welcome, Ada" });
    updateDefaultTrackingProperties({ companyName: "Welcome, Ada and Bo" });
    trackEvent("Layout Back", { facility: "Own value wins", layout: 3 });
    await until(() => events().length >= 1);
    expect(events()).toEqual([{
      key, name: "Layout Back",
      properties: expect.objectContaining({ facility: "Own value wins", companyName: "Welcome, Ada and Bo", layout: 3 }),
    }]);
  });

  it("carries a real session's end: method, status, duration and the default properties", async () => {
    updateDefaultTrackingProperties({ companyName: "Welcome, Ada and Bo" });
    const { probe } = renderSession({ templateDocs: makeTemplateDocs({ key: 1, type: "trait" }) });
    act(() => probe.session.updateStatus("screensaver"));
    fireEvent.click(screen.getByText("screen button"));
    expect(probe.session.status).toBe("active");
    act(() => probe.session.endSession("early-button"));
    await until(() => events().some((e) => e.name === "Session Ended"));
    const [end] = events().filter((e) => e.name === "Session Ended");
    expect(end.properties).toMatchObject({
      method: "early-button", status: "screensaver", facility: "Harbour Branch", companyName: "Welcome, Ada and Bo",
    });
    expect(end.properties.duration).toEqual(expect.any(Number));
    expect(end.properties.duration as number).toBeGreaterThanOrEqual(0);
    expect(end.properties.duration as number).toBeLessThan(60);
  });

  it("changes nothing when the collector can't be reached", async () => {
    await new Promise((ok) => server.close(ok));
    server.closeAllConnections();
    expect(() => trackEvent("Session Ended", { method: "settings" })).not.toThrow();
    await new Promise((ok) => setTimeout(ok, 200));
  });
});
