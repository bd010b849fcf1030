// Test helpers for the settings screen: the kit's design system, a fresh query client, the
// signed-in user, and the kiosk configuration with the facility read live from the fake cloud.
import { ChakraProvider } from "@chakra-ui/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, fireEvent, render } from "@testing-library/react";
import type { ReactElement, ReactNode } from "react";
import { system } from "@/components/theme";
import { AuthContext } from "@/utils/auth/context";
import type { CurrentUser } from "@/utils/auth/currentUser";
import type { AuthUser } from "@/types/common";
import { useDoc } from "@/utils/cloud";
import { VeltranoConfigContext, type IVeltranoConfig } from "@/src/components/providers/VeltranoConfigProvider";
import { LoadingContext, type ILoadingContext } from "@/src/components/providers/LoadingProvider";
import { SessionContext, emptySession, type ISessionContext } from "@/src/components/providers/SessionContext";

globalThis.ResizeObserver ??= class {
  observe() {}
  unobserve() {}
  disconnect() {}
};

export const stamps = (id: string) => ({ id, created: 1, createdBy: "maker", updated: 2, updatedBy: "maker" });
export const operator: CurrentUser = { id: "u1", email: "op@example.test", name: "Olive Operator", isAdmin: false };
export const admin: CurrentUser = { id: "a1", email: "admin@example.test", isAdmin: true };

export interface SettingsFixture {
  user?: CurrentUser | null;
  /** The kept sign-in's account (for a user document that has not answered). */
  account?: AuthUser | null;
  /** Read live from the fake cloud's `facilities` collection. */
  facilityId?: string;
  config?: Partial<IVeltranoConfig>;
  loading?: Partial<ILoadingContext>;
  session?: Partial<ISessionContext>;
}

const nothing = () => undefined;

function Config({ facilityId, config, children }: { facilityId?: string; config?: Partial<IVeltranoConfig>; children: ReactNode }) {
  const [live] = useDoc("facilities", facilityId);
  const value: IVeltranoConfig = {
    theme: { color: {} as IVeltranoConfig["theme"]["color"], fontFamily: "Inter" },
    updateWorkspace: nothing,
    updateFacility: nothing,
    updateTemplateId: nothing,
    updateTemplateDocs: nothing,
    ...config,
    ...(facilityId ? { facility: live ?? undefined } : {}),
  };
  return <VeltranoConfigContext.Provider value={value}>{children}</VeltranoConfigContext.Provider>;
}

export function settingsWrapper(fixture: SettingsFixture = {}) {
  const { account, facilityId, config, loading, session } = fixture;
  // An explicit undefined user is one whose own document has not answered yet.
  const user = "user" in fixture ? fixture.user : operator;
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  const loadingValue: ILoadingContext = { status: "done", error: "", assetProgress: -1, ...loading };
  return function Wrapper({ children }: { children: ReactNode }) {
    return (
      <ChakraProvider value={system}>
        <QueryClientProvider client={client}>
          <AuthContext.Provider value={{ user, account, updateUser: async () => undefined }}>
            <Config facilityId={facilityId} config={config}>
              <LoadingContext.Provider value={loadingValue}>
                <SessionContext.Provider value={{ ...emptySession, ...session }}>{children}</SessionContext.Provider>
              </LoadingContext.Provider>
            </Config>
          </AuthContext.Provider>
        </QueryClientProvider>
      </ChakraProvider>
    );
  };
}


export function renderSettings(ui: ReactElement, fixture?: SettingsFixture) {
  return render(ui, { wrapper: settingsWrapper(fixture) });
}

/** Presses on-screen keys by their button names ("a", "{shift}", "{enter}" ...). */
export function pressKeys(...buttons: string[]) {
  for (const button of buttons) {
    const key = document.querySelector(`.simple-keyboard [data-skbtn="${CSS.escape(button)}"]`);
    if (!key) throw new Error(`no key ${button} in the layout shown`);
    act(() => {
      fireEvent.pointerDown(key);
      fireEvent.pointerUp(key);
      fireEvent.mouseDown(key);
      fireEvent.mouseUp(key);
      fireEvent.click(key);
    });
  }
}

/** Whether an on-screen keyboard is open. */
export const keyboardShown = () => document.querySelector(".simple-keyboard [data-skbtn]") !== null;
