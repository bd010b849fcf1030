// The attract screen with the customer logo, the footer and the layout shortcut, in the session
// providers the kiosk mounts. Shown alone ("?section=attract-screen") it fills the window.
// Parameters: "facility=0" runs without a facility; "cover", "video", "qr" and "logo" give the
// addresses of those pictures (the built-in background and no video without them);
// "ratio=0" gives the video no dimensions. A tap starts a session on a stand-in question screen.
import { Box, Button, Text } from "@/components/base";
import type { IFacility, ITemplate, IWorkspace } from "@/types/common";
import type { MediaWithUrl, TemplateDocs } from "@/src/types";
import { Content } from "@/src/components/content/Content";
import type { View } from "@/src/components/content/screenTable";
import { DimensionsProvider } from "@/src/components/providers/DimensionsProvider";
import { SelectionCountsProvider } from "@/src/components/providers/SelectionCountsProvider";
import { SessionContextProvider, useSession } from "@/src/components/providers/SessionContextProvider";
import { ShortcutProvider } from "@/src/components/providers/ShortcutProvider";
import { TimeoutProvider } from "@/src/components/providers/TimeoutProvider";
import { VeltranoConfigContext, type IVeltranoConfig } from "@/src/components/providers/VeltranoConfigProvider";
import { makeTheme } from "@/src/utils/theme";
import { ScreensaverView } from "@/src/views/screensaver/ScreensaverView";
import { useEffect } from "react";

export const title = "Attract screen, logo, footer and shortcut";

const params = new URLSearchParams(location.search);
const alone = params.get("section") === "attract-screen";
const stamps = { created: 1, createdBy: "maker", updated: 2, updatedBy: "maker" };

const media = (id: string, url: string | null, type: MediaWithUrl["type"], dimensions = { width: 1600, height: 900 }) =>
  url ? [{ ...stamps, id, type, url, downloadUrl: url, workspaceId: "w1", dimensions } as MediaWithUrl] : [];

const templateDocs: TemplateDocs = {
  template: {
    ...stamps, id: "t1", title: "Harbor tour", workspaceId: "w1",
    routing: { key: 1, type: "trait", default: { key: 2, type: "trait" }, valueRoutes: [] },
    screensaverMedia: { initialImage: "cover", items: [{ id: "clip" }], subtitle: { en: "Explore the harbor with us" } },
    logo: { media: "logo", text: { en: "Harbor Science Center" } },
    feedback: { qrCodeMedia: "qr" },
    layoutShortcut: { key: 7 },
    layoutMap: { 7: { type: "text", text: { en: "## Opening hours\n\nEvery day from 9 to 17." } } } as ITemplate["layoutMap"],
  } as ITemplate,
  traits: [],
  media: [
    ...media("cover", params.get("cover"), "image"),
    ...media("clip", params.get("video"), "video", params.get("ratio") === "0" ? (null as never) : { width: 1920, height: 1080 }),
    ...media("qr", params.get("qr"), "image"),
    ...media("logo", params.get("logo"), "image"),
  ],
  content: [], tools: [], consents: [],
};

const facility = { ...stamps, id: "f1", title: "Main Lobby", workspaceId: "w1", companyName: "Welcome, Ortega family", visitorNames: ["Ana Ortega", "Ben Ortega"] } as IFacility;
const workspace = { ...stamps, id: "w1", title: "Harbor Science Center", branding: { color: { primary: "#2BB5A0" } } } as IWorkspace;

const config: IVeltranoConfig = {
  templateDocs,
  workspace,
  facility: params.get("facility") === "0" ? undefined : facility,
  theme: makeTheme(workspace.branding),
  updateWorkspace: () => undefined, updateFacility: () => undefined, updateTemplateId: () => undefined, updateTemplateDocs: () => undefined,
};

/** A question screen stand-in: its step number and a Next that takes the next step. */
function StandInQuestion() {
  const { routeSteps, updateRouteSteps } = useSession();
  return (
    <Box flex={1} display="flex" alignItems="center" justifyContent="center" flexDirection="column" gap="16px">
      <Text data-testid="question" fontSize="32px">Question {routeSteps.length}</Text>
      <Button onClick={() => updateRouteSteps([...routeSteps, { key: routeSteps.length + 1, type: "trait" }])}>Next</Button>
    </Box>
  );
}

const views: View[] = [
  { screen: "init", Component: () => <Text data-testid="settings">settings</Text>, keepMounted: false },
  { screen: "screensaver", Component: ScreensaverView, keepMounted: false },
  { screen: "trait-selection", Component: StandInQuestion, keepMounted: true },
  { screen: "result", Component: null, keepMounted: false },
];

/** "Done" of the settings screen: the page opens on the attract screen. */
function StartOnAttract() {
  const { status, updateStatus } = useSession();
  useEffect(() => {
    if (status === "init" && params.get("settings") !== "1") updateStatus("screensaver");
  }, [status, updateStatus]);
  return <Text data-testid="status" position="absolute" top="2px" right="4px" fontSize="10px" opacity={0.5} zIndex={3}>{status}</Text>;
}

export default function AttractScreen() {
  if (!alone) return <Text fontSize="sm">Open with ?section=attract-screen to see the whole screen.</Text>;
  return (
    <Box position="fixed" inset={0} zIndex={1} display="flex">
      <DimensionsProvider height="100vh" width="100vw">
        <VeltranoConfigContext.Provider value={config}>
          <SelectionCountsProvider>
            <SessionContextProvider cache={false}>
              <TimeoutProvider>
                <ShortcutProvider>
                  <StartOnAttract />
                  <Content views={views} />
                </ShortcutProvider>
              </TimeoutProvider>
            </SessionContextProvider>
          </SelectionCountsProvider>
        </VeltranoConfigContext.Provider>
      </DimensionsProvider>
    </Box>
  );
}
