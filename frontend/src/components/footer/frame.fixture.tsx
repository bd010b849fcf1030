// Test fixture: the session providers and the layout shortcut as the kiosk mounts them, in a window
// of a given size, with a configuration the test gives whole; a probe hands the test the session.
import { ChakraProvider } from "@chakra-ui/react";
import { render } from "@testing-library/react";
import type { ReactNode } from "react";
import { system } from "@/components/theme";
import type { IFacility, ITemplate, IWorkspace } from "@/types/common";
import type { MediaWithUrl, TemplateDocs } from "@/src/types";
import { DimensionsContext } from "@/src/components/providers/DimensionsProvider";
import { SelectionCountsProvider } from "@/src/components/providers/SelectionCountsProvider";
import { SessionContextProvider, useSession, type ISessionContext } from "@/src/components/providers/SessionContextProvider";
import { ShortcutProvider } from "@/src/components/providers/ShortcutProvider";
import { TimeoutProvider } from "@/src/components/providers/TimeoutProvider";
import { VeltranoConfigContext, type IVeltranoConfig } from "@/src/components/providers/VeltranoConfigProvider";
import { makeTheme } from "@/src/utils/theme";

export type FrameConfig = {
  template?: Partial<ITemplate>;
  media?: MediaWithUrl[];
  facility?: Partial<IFacility> | null;
  workspace?: Partial<IWorkspace>;
  primaryColor?: string;
  event?: unknown;
  preview?: boolean;
};

export const makeMedia = (id: string, extra: Partial<MediaWithUrl> = {}): MediaWithUrl =>
  ({ id, type: "image", url: `file:///media/${id}.png`, downloadUrl: "", dimensions: { width: 1600, height: 900 }, ...extra }) as MediaWithUrl;

export function makeFrameDocs({ template = {}, media = [] }: FrameConfig): TemplateDocs {
  return {
    template: {
      id: "t1", title: "Demo", workspaceId: "w1",
      routing: { key: 1, type: "trait", default: { key: 2, type: "trait" }, valueRoutes: [] },
      ...template,
    } as ITemplate,
    traits: [], media, content: [], tools: [], consents: [],
  };
}

// jsdom has no ResizeObserver; the popover's positioning expects one.
globalThis.ResizeObserver ??= class {
  observe() {}
  unobserve() {}
  disconnect() {}
};

const nothing = () => undefined;
function configValue(config: FrameConfig): IVeltranoConfig {
  const workspace = { id: "w1", title: "Harbor Science Center", ...config.workspace } as IWorkspace;
  return {
    templateDocs: makeFrameDocs(config),
    workspace,
    facility: config.facility === null ? undefined : ({ id: "f1", title: "Lobby", workspaceId: "w1", ...config.facility } as IFacility),
    event: config.event as undefined,
    theme: makeTheme({ color: { primary: config.primaryColor ?? "#F6BF00" } }),
    updateWorkspace: nothing, updateFacility: nothing, updateTemplateId: nothing, updateTemplateDocs: nothing,
  };
}

export type FrameProbe = { session: ISessionContext };

function ProbeView({ probe }: { probe: FrameProbe }) {
  probe.session = useSession();
  return null;
}

export function renderFrame(children: ReactNode, config: FrameConfig = {}, size = { width: 1920, height: 1080 }) {
  const probe = {} as FrameProbe;
  const tree = (c: FrameConfig) => (
    <ChakraProvider value={system}>
      <DimensionsContext.Provider value={{ dimensions: size }}>
        <VeltranoConfigContext.Provider value={configValue(c)}>
          <SelectionCountsProvider>
            <SessionContextProvider cache={false} preview={c.preview}>
              <TimeoutProvider>
                <ShortcutProvider>
                  <ProbeView probe={probe} />
                  {children}
                </ShortcutProvider>
              </TimeoutProvider>
            </SessionContextProvider>
          </SelectionCountsProvider>
        </VeltranoConfigContext.Provider>
      </DimensionsContext.Provider>
    </ChakraProvider>
  );
  const result = render(tree(config));
  return { probe, ...result, rerenderWith: (c: FrameConfig) => result.rerender(tree(c)) };
}
