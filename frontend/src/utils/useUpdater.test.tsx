// The update rule over the fake shell client and the fake cloud: what the kiosk asks the
// self-update service, which toast it shows and what it installs.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, renderHook } from "@testing-library/react";
import type { ReactNode } from "react";
import { toaster } from "@/components/overlays/toaster";
import { AuthContext } from "@/utils/auth/context";
import { setCloudBinding } from "@/utils/cloud";
import { createFakeCloud, type FakeCloud } from "@/utils/cloud/fake";
import { setShellBridge } from "@/utils/shell";
import { installFakeShell, type FakeShell } from "@/utils/shell/fake";
import { createPageUpdater, useUpdater } from "./useUpdater";

const offered = { rid: 3, version: "1.4.2", currentVersion: "1.4.1", date: "2026-12-16T12:00:00Z", body: "" };

type Step =
  | { doc: { minAppVersion?: string } | null }   // a new state of the desktop document (null: deleted)
  | { feed: typeof offered | null | "fails" }       // what the next checks answer
  | { press: "Update" };                            // the operator presses the toast's action

type Case = {
  name: string;
  inShell?: boolean;
  steps: Step[];
  checks: number;
  toasts: number;
  installs: number;
  logs?: string[];
};

let cloud: FakeCloud;
let shell: FakeShell | undefined;
let feed: typeof offered | null | "fails";
const wrapper = ({ children }: { children: ReactNode }) => (
  <AuthContext.Provider value={{ user: { id: "u", email: "e", isAdmin: false }, updateUser: async () => undefined }}>
    {children}
  </AuthContext.Provider>
);

beforeEach(() => {
  cloud = createFakeCloud();
  setCloudBinding(cloud.binding);
  feed = offered;
});
afterEach(() => {
  setCloudBinding(undefined);
  setShellBridge(undefined);
  vi.restoreAllMocks();
});

function installShell() {
  shell = installFakeShell({
    handlers: {
      "updater.check": () => {
        if (feed === "fails") throw "Failed to GET from 'https://feed.test/veltrano/latest.json'";
        return feed;
      },
      // The real service ends the program after a verified install; this one just reports progress.
      "updater.download_and_install": (_, args) => {
        shell?.emit(String(args.event), { event: "Started", data: { contentLength: 10 } });
        shell?.emit(String(args.event), { event: "Progress", data: { chunkLength: 10 } });
        shell?.emit(String(args.event), { event: "Finished" });
        return null;
      },
      "process.restart": () => {
        throw "Command process.restart not allowed by ACL";
      },
    },
  });
}

const cases: Case[] = [
  { name: "no document: no check", steps: [{ doc: null }], checks: 0, toasts: 0, installs: 0 },
  {
    name: "equal version: the offer is shown",
    steps: [{ doc: { minAppVersion: "1.4.1" } }],
    checks: 1,
    toasts: 1,
    installs: 0,
  },
  { name: "no minAppVersion: the offer is shown", steps: [{ doc: {} }], checks: 1, toasts: 1, installs: 0 },
  {
    name: "forced: no toast, installed at once",
    steps: [{ doc: { minAppVersion: "1.10.0" } }],
    checks: 1,
    toasts: 0,
    installs: 1,
    logs: ["Updating to 1.4.2 from 2026-12-16T12:00:00Z"],
  },
  {
    name: "two changes: one toast",
    steps: [{ doc: { minAppVersion: "1.0.0" } }, { doc: { minAppVersion: "1.2.0" } }],
    checks: 2,
    toasts: 1,
    installs: 0,
  },
  {
    name: "the offer installs when pressed",
    steps: [{ doc: { minAppVersion: "1.4.1" } }, { press: "Update" }],
    checks: 1,
    toasts: 1,
    installs: 1,
    logs: ["Updating to 1.4.2 from 2026-12-16T12:00:00Z"],
  },
  {
    name: "Update after a later empty check does nothing",
    steps: [{ doc: { minAppVersion: "1.4.1" } }, { feed: null }, { doc: { minAppVersion: "1.4.0" } }, { press: "Update" }],
    checks: 2,
    toasts: 1,
    installs: 0,
  },
  {
    name: "a failed check keeps the pending update",
    steps: [{ doc: { minAppVersion: "1.4.1" } }, { feed: "fails" }, { doc: { minAppVersion: "1.4.0" } }, { press: "Update" }],
    checks: 2,
    toasts: 1,
    installs: 1,
  },
  {
    name: "a failed check shows nothing",
    steps: [{ feed: "fails" }, { doc: { minAppVersion: "1.4.1" } }],
    checks: 1,
    toasts: 0,
    installs: 0,
  },
  {
    name: "forced later, after the offer: installed on that check",
    steps: [{ doc: { minAppVersion: "1.4.1" } }, { doc: { minAppVersion: "1.5" } }],
    checks: 2,
    toasts: 1,
    installs: 1,
  },
  { name: "nothing offered: nothing shown", steps: [{ feed: null }, { doc: { minAppVersion: "9.0.0" } }], checks: 1, toasts: 0, installs: 0 },
  { name: "outside the shell: no check", inShell: false, steps: [{ doc: { minAppVersion: "9.0.0" } }], checks: 0, toasts: 0, installs: 0 },
];

describe("useUpdater", () => {
  it.each(cases)("$name", async (c) => {
    if (c.inShell === false) setShellBridge(null);
    else installShell();
    const toast = vi.spyOn(toaster, "create");
    const log = vi.spyOn(console, "log").mockImplementation(() => undefined);
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const page = createPageUpdater();
    renderHook(() => useUpdater(page), { wrapper });
    await act(async () => {});
    for (const step of c.steps) {
      if ("doc" in step) {
        await act(async () => cloud.setDoc("globalConfiguration", "desktop", step.doc));
      } else if ("feed" in step) {
        feed = step.feed;
      } else {
        const offer = toast.mock.calls.at(-1)?.[0] as { action?: { onClick: () => void } } | undefined;
        await act(async () => offer?.action?.onClick());
      }
      await act(async () => {});
    }
    expect(shell && c.inShell !== false ? shell.callsOf("updater.check").length : 0).toBe(c.checks);
    expect(toast).toHaveBeenCalledTimes(c.toasts);
    const installs = shell && c.inShell !== false ? shell.callsOf("updater.download_and_install") : [];
    expect(installs).toHaveLength(c.installs);
    for (const args of installs) expect(args.rid).toBe(3);
    // After an install that returns, a restart is asked for (and refused by the permission table).
    expect(shell && c.inShell !== false ? shell.callsOf("process.restart").length : 0).toBe(c.installs);
    if (c.logs) expect(log.mock.calls.map((call) => call[0])).toEqual(c.logs);
    expect(error.mock.calls.every(([message]) => typeof message === "string")).toBe(true);
  });

  it("offers with the exact toast", async () => {
    installShell();
    const toast = vi.spyOn(toaster, "create");
    const page = createPageUpdater();
    renderHook(() => useUpdater(page), { wrapper });
    await act(async () => cloud.setDoc("globalConfiguration", "desktop", { minAppVersion: "1.4.1" }));
    await act(async () => {});
    expect(toast).toHaveBeenCalledWith({
      type: "info",
      title: "Update available",
      duration: 999999,
      closable: true,
      action: { label: "Update", onClick: expect.any(Function) },
    });
  });

  it("drops a change that arrives while a check runs", async () => {
    let answer!: (value: typeof offered) => void;
    shell = installFakeShell({
      handlers: { "updater.check": () => new Promise((resolve) => (answer = resolve)) },
    });
    const toast = vi.spyOn(toaster, "create");
    const page = createPageUpdater();
    renderHook(() => useUpdater(page), { wrapper });
    await act(async () => cloud.setDoc("globalConfiguration", "desktop", { minAppVersion: "1.4.1" }));
    await act(async () => cloud.setDoc("globalConfiguration", "desktop", { minAppVersion: "1.4.0" }));
    expect(shell.callsOf("updater.check")).toHaveLength(1);
    await act(async () => answer(offered));
    expect(toast).toHaveBeenCalledTimes(1);
  });

  it("a failed install reaches the console only and asks for no restart", async () => {
    shell = installFakeShell({
      handlers: {
        "updater.check": () => offered,
        "updater.download_and_install": () => {
          throw "The update's signature does not match the package";
        },
      },
    });
    const toast = vi.spyOn(toaster, "create");
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    vi.spyOn(console, "log").mockImplementation(() => undefined);
    const page = createPageUpdater();
    renderHook(() => useUpdater(page), { wrapper });
    await act(async () => cloud.setDoc("globalConfiguration", "desktop", { minAppVersion: "2.0.0" }));
    await act(async () => {});
    expect(toast).not.toHaveBeenCalled();
    expect(error).toHaveBeenCalledWith("The update could not be installed", "The update's signature does not match the package");
    expect(shell.callsOf("process.restart")).toHaveLength(0);
  });
});
