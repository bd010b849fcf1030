import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { act, renderHook } from "@testing-library/react";
import type { ReactNode } from "react";
import { AuthContext } from "@/utils/auth/context";
import { setCloudBinding } from "@/utils/cloud";
import { createFakeCloud, type FakeCloud } from "@/utils/cloud/fake";
import { useConfiguration } from "./useConfiguration";

let cloud: FakeCloud;
beforeEach(() => {
  cloud = createFakeCloud();
  setCloudBinding(cloud.binding);
});
afterEach(() => setCloudBinding(undefined));

const wrapper = ({ children }: { children: ReactNode }) => (
  <AuthContext.Provider value={{ user: { id: "u", email: "e", isAdmin: false }, updateUser: async () => undefined }}>
    {children}
  </AuthContext.Provider>
);

describe("useConfiguration", () => {
  it("follows the desktop document and keeps its last value when the listener fails", async () => {
    const { result } = renderHook(() => useConfiguration(), { wrapper });
    await act(async () => {});
    expect(result.current).toBeUndefined();
    await act(async () => cloud.setDoc("globalConfiguration", "desktop", { minAppVersion: "1.4.0" }));
    expect(result.current?.minAppVersion).toBe("1.4.0");
    await act(async () => cloud.failListeners("globalConfiguration", "desktop", "permission-denied"));
    expect(result.current?.minAppVersion).toBe("1.4.0");
  });
});
