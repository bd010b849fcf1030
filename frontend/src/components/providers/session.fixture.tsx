// Test fixture: the three session providers as the kiosk mounts them, with a probe that hands
// the test the current session, counts and idle flag.
import { ChakraProvider, Portal } from "@chakra-ui/react";
import { render } from "@testing-library/react";
import type { ReactNode } from "react";
import { system } from "@/components/theme";
import type { TemplateRouting } from "@/types/common";
import type { TemplateDocs } from "@/src/types";
import { SelectionCountsProvider, useSelectionCounts, type ISelectionCountsContext } from "./SelectionCountsProvider";
import { SessionContextProvider, useSession, type ISessionContext } from "./SessionContextProvider";
import { TimeoutProvider, useTimeout } from "./TimeoutProvider";
import { VeltranoConfigContext, type IVeltranoConfig } from "./VeltranoConfigProvider";
import { makeTheme } from "@/src/utils/theme";
import type { IFacility } from "@/types/common";

/** What the session providers read of the configuration, as a test gives it. */
export type SessionConfig = {
  templateDocs?: TemplateDocs | null; facilityId?: string; primaryColor?: string; facility?: Partial<IFacility>;
};

const nothing = () => undefined;
function configValue({ templateDocs, facilityId = "f1", primaryColor = "white", facility }: SessionConfig): IVeltranoConfig {
  return {
    templateDocs: templateDocs ?? undefined,
    facility: { id: facilityId, title: "Facility", workspaceId: "w1", ...facility } as IFacility,
    theme: makeTheme({ color: { primary: primaryColor } }),
    updateWorkspace: nothing, updateFacility: nothing, updateTemplateId: nothing, updateTemplateDocs: nothing,
  };
}

export type Probe = { session: ISessionContext; counts: ISelectionCountsContext; isIdle: boolean };

export function makeTemplateDocs(routing?: TemplateRouting): TemplateDocs {
  return {
    template: { id: "t1", title: "Demo", workspaceId: "w1", routing } as TemplateDocs["template"],
    traits: [], media: [], content: [], tools: [], consents: [],
  };
}

function ProbeView({ probe }: { probe: Probe }) {
  probe.session = useSession();
  probe.counts = useSelectionCounts();
  probe.isIdle = useTimeout().isIdle;
  return null;
}

export function renderSession(config: SessionConfig = {}, options: { cache?: boolean; children?: ReactNode } = {}) {
  const probe = {} as Probe;
  const tree = (c: SessionConfig) => (
    <ChakraProvider value={system}>
      <VeltranoConfigContext.Provider value={configValue(c)}>
        <SelectionCountsProvider>
          <SessionContextProvider cache={options.cache}>
            <TimeoutProvider>
              <ProbeView probe={probe} />
              <button type="button">screen button</button>
              <Portal>
                <button type="button">portal button</button>
              </Portal>
              {options.children}
            </TimeoutProvider>
          </SessionContextProvider>
        </SelectionCountsProvider>
      </VeltranoConfigContext.Provider>
    </ChakraProvider>
  );
  const result = render(tree(config));
  return { probe, ...result, rerenderWith: (c: SessionConfig) => result.rerender(tree(c)) };
}
