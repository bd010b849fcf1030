// The operator settings screen over an in-process cloud: a workspace with two facilities and two
// templates. Shown alone ("?section=settings-screen") it fills the window; "admin=1" signs in an
// administrator, "status=" sets the loading status, "progress=" the download progress. The
// writes the screen makes are listed at the foot of the window.
import { useMemo, useState, type ReactNode } from "react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { Box, Text } from "@/components/base";
import { AuthContext } from "@/utils/auth/context";
import type { CurrentUser } from "@/utils/auth/currentUser";
import { setCloudBinding, useDoc } from "@/utils/cloud";
import { createFakeCloud } from "@/utils/cloud/fake";
import { VeltranoConfigContext, type IVeltranoConfig } from "@/src/components/providers/VeltranoConfigProvider";
import { LoadingContext, type ILoadingContext } from "@/src/components/providers/LoadingProvider";
import { SessionContext, emptySession, type ISessionContext } from "@/src/components/providers/SessionContext";
import type { LoadingStatus } from "@/src/utils/loadingRun";
import type { AppStatus } from "@/types/common";
import { InitView } from "@/src/views/init/InitView";

export const title = "Operator settings screen";

const params = new URLSearchParams(location.search);
const alone = params.get("section") === "settings-screen";
const stamps = (id: string) => ({ created: 1, createdBy: "maker", updated: 2, updatedBy: "maker", id });

const workspaces = [
  { ...stamps("w1"), title: "Demo Workspace", scope: "qyx", isArchived: false },
  { ...stamps("w2"), title: "", scope: "qyx", isArchived: false },
];
const facilities = [
  { title: "North Lobby", workspaceId: "w1", companyName: "Welcome to Northwind Labs", visitorNames: ["Ann Example", "Ben Sample", "Cora Test"], template: { id: "t1" } },
  { title: "South Atrium", workspaceId: "w1", companyName: "Atrium tours", visitorNames: [], template: { id: "t2" } },
];
const templates = [
  { ...stamps("t1"), title: "Spring tour", workspaceId: "w1" },
  { ...stamps("t2"), title: "Open day", workspaceId: "w1" },
];

type Write = { collection: string; id: string; fields: Record<string, unknown> };

function makeCloud(onWrite: (write: Write) => void) {
  const fake = createFakeCloud();
  facilities.forEach((facility, index) => fake.setDoc("facilities", `f${index + 1}`, { ...stamps(`f${index + 1}`), ...facility }));
  fake.onCall = (_name, request) => {
    const { collection } = request as { collection: string };
    if (collection === "Workspace") return workspaces;
    if (collection === "facilities") return facilities.map((facility, index) => ({ ...stamps(`f${index + 1}`), ...facility }));
    if (collection === "templates") return templates;
    return [];
  };
  const update = fake.binding.documents.update;
  fake.binding.documents.update = async (collection, id, fields) => {
    await update(collection, id, fields);
    onWrite({ collection, id, fields });
  };
  return fake;
}

const nothing = () => undefined;

function Providers({ user, children, onStatus }: { user: CurrentUser; children: ReactNode; onStatus: (status: AppStatus) => void }) {
  const [queryClient] = useState(() => new QueryClient());
  const [workspaceId, setWorkspaceId] = useState("w1");
  const [facilityId, setFacilityId] = useState("f1");
  const [templateId, setTemplateId] = useState("t1");
  const [facility] = useDoc("facilities", facilityId);
  const status = (params.get("status") ?? "done") as LoadingStatus;
  const progress = Number(params.get("progress") ?? "-1");

  const config: IVeltranoConfig = {
    workspace: workspaces.find((w) => w.id === workspaceId) as IVeltranoConfig["workspace"],
    facility: facility ?? undefined,
    baseTemplate: templates.find((t) => t.id === templateId) as IVeltranoConfig["baseTemplate"],
    templateDocs: { template: templates.find((t) => t.id === templateId) } as IVeltranoConfig["templateDocs"],
    theme: { color: {} as IVeltranoConfig["theme"]["color"], fontFamily: "Inter" },
    updateWorkspace: (id) => {
      setWorkspaceId(id ?? "");
      setFacilityId("");
    },
    updateFacility: (id) => setFacilityId(id ?? ""),
    updateTemplateId: setTemplateId,
    updateTemplateDocs: nothing,
  };
  const loading: ILoadingContext = {
    status,
    error: params.get("error") ?? "",
    assetProgress: progress,
    copyLatestTemplate: async () => undefined,
  };
  const session = useMemo<ISessionContext>(
    () => ({ ...emptySession, updateStatus: onStatus }),
    [onStatus],
  );
  return (
    <QueryClientProvider client={queryClient}>
      <VeltranoConfigContext.Provider value={config}>
        <LoadingContext.Provider value={loading}>
          <SessionContext.Provider value={session}>{children}</SessionContext.Provider>
        </LoadingContext.Provider>
      </VeltranoConfigContext.Provider>
    </QueryClientProvider>
  );
}

function Screen() {
  const [writes, setWrites] = useState<Write[]>([]);
  const [sessionStatus, setSessionStatus] = useState<AppStatus>("init");
  // The in-process cloud is installed only while this section is shown alone, so that it never
  // stands in for the cloud of another section.
  useState(() => setCloudBinding(makeCloud((write) => setWrites((list) => [...list, write])).binding));
  const user: CurrentUser = params.get("admin")
    ? { id: "a1", email: "admin@example.test", isAdmin: true }
    : { id: "u1", email: "olive@example.test", name: "Olive Operator", isAdmin: false };
  return (
    <AuthContext.Provider value={{ user, updateUser: async () => undefined }}>
      <Providers user={user} onStatus={setSessionStatus}>
        <Box position="fixed" inset={0} zIndex={1} bg="linear-gradient(160deg, #1d2b4f 0%, #0f1526 70%)">
          <InitView />
          <Box position="absolute" top="4px" left="8px" fontSize="10px" opacity={0.6}>
            <Text as="span" data-testid="session-status">{sessionStatus}</Text>
            {" · "}
            <Text as="span" data-testid="writes">{JSON.stringify(writes)}</Text>
          </Box>
        </Box>
      </Providers>
    </AuthContext.Provider>
  );
}

export default function SettingsScreen() {
  if (!alone) return <Text fontSize="sm">Open with ?section=settings-screen to see the whole screen.</Text>;
  return <Screen />;
}
