// Test helper: draws layouts inside the kit, the window size, a configuration and a session that a
// test sets up in a few fields; `setSession` changes the session as the kiosk would.
import { ChakraProvider } from "@chakra-ui/react";
import { act, render } from "@testing-library/react";
import { useState, type ReactElement, type ReactNode } from "react";
import { system } from "@/components/theme";
import type { IFacility, SessionTrait, TemplateRoute } from "@/types/common";
import type { TemplateDocs } from "@/src/types";
import { DimensionsContext } from "@/src/components/providers/DimensionsProvider";
import { VeltranoConfigContext, type IVeltranoConfig } from "@/src/components/providers/VeltranoConfigProvider";
import { SessionContext, emptySession, type ISessionContext } from "@/src/components/providers/SessionContext";
import { getLanguageValue } from "@/src/utils/session";
import { makeTheme } from "@/src/utils/theme";

// jsdom has neither; the carousel and the size hooks expect them.
globalThis.ResizeObserver ??= class {
  observe() {}
  unobserve() {}
  disconnect() {}
};
globalThis.IntersectionObserver ??= class {
  observe() {}
  unobserve() {}
  disconnect() {}
  takeRecords() { return []; }
} as unknown as typeof IntersectionObserver;
window.matchMedia ??= ((query: string) => ({
  matches: false, media: query, onchange: null, addListener() {}, removeListener() {},
  addEventListener() {}, removeEventListener() {}, dispatchEvent: () => false,
})) as typeof window.matchMedia;

export interface LayoutWorld {
  templateDocs: TemplateDocs;
  routeSteps?: TemplateRoute[];
  answers?: SessionTrait[];
  companyName?: string;
  size?: { width: number; height: number };
}

export const primary = "#2BB5A0";

export function renderLayouts(ui: ReactNode, world: LayoutWorld) {
  let setSteps: (steps: TemplateRoute[]) => void = () => {};
  let currentSteps: TemplateRoute[] = world.routeSteps ?? [];
  const config = {
    templateDocs: world.templateDocs,
    theme: makeTheme({ color: { primary } }),
    facility: { id: "f1", title: "Harbor", workspaceId: "w1", companyName: world.companyName } as IFacility,
  } as IVeltranoConfig;

  function Session({ children }: { children: ReactNode }) {
    const [routeSteps, updateRouteSteps] = useState<TemplateRoute[]>(world.routeSteps ?? []);
    setSteps = updateRouteSteps;
    currentSteps = routeSteps;
    const value: ISessionContext = {
      ...emptySession,
      status: "active",
      routeSteps,
      session: { traits: world.answers ?? [] },
      getLanguageValue,
      updateRouteSteps,
    };
    return <SessionContext.Provider value={value}>{children}</SessionContext.Provider>;
  }

  const { width, height } = world.size ?? { width: 1920, height: 1080 };
  const wrapper = ({ children }: { children: ReactNode }) => (
    <ChakraProvider value={system}>
      <DimensionsContext.Provider value={{ dimensions: { width, height } }}>
        <VeltranoConfigContext.Provider value={config}>
          <Session>{children}</Session>
        </VeltranoConfigContext.Provider>
      </DimensionsContext.Provider>
    </ChakraProvider>
  );
  const result = render(ui as ReactElement, { wrapper });
  return {
    ...result,
    setRouteSteps: (steps: TemplateRoute[]) => act(() => setSteps(steps)),
    routeSteps: () => currentSteps,
  };
}
