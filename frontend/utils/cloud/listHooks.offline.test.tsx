import { afterEach, expect, it, vi } from "vitest";
import { act, renderHook, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";

afterEach(() => {
  vi.restoreAllMocks();
  vi.resetModules();
});

it("a page that starts offline asks for no list until the network returns", async () => {
  vi.spyOn(navigator, "onLine", "get").mockReturnValue(false);
  vi.resetModules();
  const { QueryClient, QueryClientProvider } = await import("@tanstack/react-query");
  const { AuthContext } = await import("@/utils/auth/context");
  const { setCloudBinding } = await import("./binding");
  const { createFakeCloud } = await import("./fake");
  const { useWorkspaces } = await import("./listHooks");
  const fake = createFakeCloud();
  setCloudBinding(fake.binding);
  const client = new QueryClient();
  const wrapper = ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={client}>
      <AuthContext.Provider value={{ user: { id: "u1", email: "e@x.test", isAdmin: false }, updateUser: async () => undefined }}>
        {children}
      </AuthContext.Provider>
    </QueryClientProvider>
  );
  const { result } = renderHook(() => useWorkspaces("qyx"), { wrapper });
  await act(async () => {});
  expect(fake.calls).toEqual([]);
  expect(result.current.fetchStatus).toBe("paused");

  vi.spyOn(navigator, "onLine", "get").mockReturnValue(true);
  act(() => {
    window.dispatchEvent(new Event("online"));
  });
  await waitFor(() => expect(result.current.workspaces).toEqual([]));
  expect(fake.calls).toHaveLength(1);
  client.clear();
  setCloudBinding(undefined);
});
