import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useState } from "react";
import { act, cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { setCloudBinding } from "@/utils/cloud";
import { createFakeCloud, type FakeCloud } from "@/utils/cloud/fake";
import { setPageControl } from "@/utils/preferences";
import type { LoadingStatus } from "@/src/utils/loadingRun";
import { LoadingContext } from "@/src/components/providers/LoadingProvider";
import { InitView } from "./InitView";
import { operator, renderSettings, stamps, type SettingsFixture } from "./testing";
import type { VisitorSettingsProps } from "./VisitorSettings";

// The visitor panel as it is, counting its draws (called as a function, so that its hooks, and the
// draws they bring, are the counter's).
const visitorDraws = vi.hoisted(() => ({ count: 0 }));
vi.mock("./VisitorSettings", async (importOriginal) => {
  const actual = await importOriginal<typeof import("./VisitorSettings")>();
  return {
    ...actual,
    VisitorSettings: (props: VisitorSettingsProps) => {
      visitorDraws.count += 1;
      return actual.VisitorSettings(props);
    },
  };
});

let fake: FakeCloud;
beforeEach(() => {
  fake = createFakeCloud();
  fake.setDoc("facilities", "f1", { ...stamps("f1"), title: "Lobby", workspaceId: "w1", companyName: "Acme", visitorNames: ["Ann"] });
  setCloudBinding(fake.binding);
});
afterEach(() => {
  cleanup();
  setCloudBinding(undefined);
  setPageControl(undefined);
  vi.restoreAllMocks();
});

const show = (fixture: SettingsFixture = {}) => renderSettings(<InitView />, { facilityId: "f1", ...fixture });
const done = () => screen.getByRole("button", { name: "Done" });
const header = () => document.querySelectorAll("input")[0] as HTMLInputElement;

describe("Done", () => {
  it.each<[LoadingStatus, boolean]>([
    ["initializing", false],
    ["getting-documents", false],
    ["getting-asset-meta", false],
    ["getting-assets", false],
    ["done", true],
  ])("at loading status %s is enabled: %s", async (status, enabled) => {
    show({ loading: { status } });
    await waitFor(() => expect(header().value).toBe("Acme"));
    expect(done().hasAttribute("disabled")).toBe(!enabled);
  });

  it("is disabled by a typed header letter until Cancel, and goes to the attract screen", async () => {
    const info = vi.spyOn(console, "info");
    const ready = () => info.mock.calls.filter(([line]) => line === "Settings ready").length;
    const updateStatus = vi.fn();
    show({ session: { updateStatus } });
    await waitFor(() => expect(header().value).toBe("Acme"));
    // One console line each time "Done" becomes ready: what a start is timed by from outside.
    await waitFor(() => expect(ready()).toBe(1));
    fireEvent.change(header(), { target: { value: "Acmex" } });
    expect(done()).toBeDisabled();
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect(done()).toBeEnabled();
    await waitFor(() => expect(ready()).toBe(2));
    fireEvent.click(done());
    expect(updateStatus).toHaveBeenCalledWith("screensaver");
  });

  it("is enabled again once the save is confirmed", async () => {
    show();
    await waitFor(() => expect(header().value).toBe("Acme"));
    fireEvent.change(header(), { target: { value: "Acmex" } });
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    await waitFor(() => expect(done()).toBeEnabled());
    expect(fake.docs.get("facilities/f1")?.companyName).toBe("Acmex");
  });
});

describe("around the panel", () => {
  it("shows the user's name and signs out with Logout", async () => {
    const assign = vi.fn();
    setPageControl({ assign, reload: vi.fn() });
    show({ user: operator });
    expect(screen.getByText("Olive Operator")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Logout" }));
    await waitFor(() => expect(assign).toHaveBeenCalledWith("/"));
  });

  it("shows no user box without a user", () => {
    show({ user: null });
    expect(screen.queryByRole("button", { name: "Logout" })).toBeNull();
  });

  it.each([
    [true, true],
    [false, false],
  ])("offline %s shows the Offline mark: %s", (isOffline, shown) => {
    vi.spyOn(navigator, "onLine", "get").mockReturnValue(!isOffline);
    show();
    expect(screen.queryByText("Offline") !== null).toBe(shown);
  });

  it("with a silent cloud shows the Offline mark and the account of the kept sign-in, the pickers read-only", async () => {
    show({
      user: undefined,
      account: { id: "u1", email: "op@example.test", isAdmin: false },
      loading: { cloudSilent: true, status: "done" },
      // The cached workspace and facility: no live document answers.
      facilityId: undefined,
      config: {
        workspace: { ...stamps("w1"), title: "Main" } as never,
        facility: { ...stamps("f1"), title: "Lobby", workspaceId: "w1", companyName: "Acme", visitorNames: ["Ann"] } as never,
      },
    });
    expect(screen.getByText("Offline")).toBeInTheDocument();
    expect(screen.getByText("op@example.test")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Logout" })).toBeInTheDocument();
    expect(screen.getByText("Main")).toBeInTheDocument();
    expect(screen.getByText("Lobby")).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: /Select Workspace/ })).toBeNull();
    await waitFor(() => expect(header().value).toBe("Acme"));
    expect(done()).toBeEnabled();
  });

  it("shows no Offline mark once the cloud has answered", () => {
    show({ loading: { cloudSilent: false } });
    expect(screen.queryByText("Offline")).toBeNull();
  });

  it("About shows the logo and the version", async () => {
    show();
    fireEvent.click(screen.getByRole("button", { name: "About" }));
    expect(await screen.findByText("Version: 1.4.1")).toBeInTheDocument();
    const logo = document.querySelector("img") as HTMLImageElement;
    // The built page names it /assets/veltrano-logo-<hash>.svg (checked in the browser test).
    expect(logo.getAttribute("src")).toContain("veltrano-logo");
    expect(screen.getByRole("button", { name: "Close dialog" })).toBeInTheDocument();
  });
});

describe("drawing", () => {
  it("draws the visitor panel again for a new facility version, not at each step of loading", async () => {
    let step: (status: LoadingStatus) => void = () => undefined;
    function Loading() {
      const [status, setStatus] = useState<LoadingStatus>("initializing");
      step = setStatus;
      return (
        <LoadingContext.Provider value={{ status, error: "", assetProgress: -1 }}>
          <InitView />
        </LoadingContext.Provider>
      );
    }
    renderSettings(<Loading />, { facilityId: "f1" });
    await waitFor(() => expect(header().value).toBe("Acme"));
    const before = visitorDraws.count;
    for (const status of ["getting-documents", "getting-asset-meta", "getting-assets", "done"] as const) act(() => step(status));
    expect(done()).toBeEnabled();
    expect(visitorDraws.count).toBe(before);

    fake.setDoc("facilities", "f1", { ...stamps("f1"), title: "Lobby", workspaceId: "w1", companyName: "Beta", visitorNames: ["Ann"] });
    await waitFor(() => expect(header().value).toBe("Beta"));
    expect(visitorDraws.count).toBeGreaterThan(before);
  });
});
