// The sign-in gate against the configured cloud: the signed-in panel shows the current user, the
// workspaces the list function returns, and a one-off and a live read of the workspace named by
// the page's "read" parameter. Without a configured cloud it shows a note only.
import { useEffect, useState } from "react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { Box, Button, Flex, Text } from "@/components/base";
import { AuthProvider } from "@/components/auth/AuthProvider";
import { Toaster } from "@/components/overlays/Toaster";
import { signOut } from "@/utils/auth/auth";
import { useCurrentUser } from "@/utils/auth/context";
import { makeUserDisplayName } from "@/utils/auth/currentUser";
import { getDocById } from "@/utils/cloud/db";
import { errorCode } from "@/utils/cloud/errors";
import { useFacilities, useWorkspaces } from "@/utils/cloud/listHooks";
import { getCloudSettings } from "@/utils/cloud/settings";
import { useDoc } from "@/utils/cloud/useDoc";

export const title = "Sign-in gate";

const queryClient = new QueryClient();

function SignedIn() {
  const user = useCurrentUser();
  const { workspaces, error } = useWorkspaces("qyx");
  const params = new URLSearchParams(location.search);
  const readId = params.get("read") ?? "";
  const { facilities } = useFacilities(params.get("facilities") ?? undefined);
  const [oneOff, setOneOff] = useState("pending");
  const [liveDoc, liveStatus] = useDoc("Workspace", readId);
  useEffect(() => {
    if (!readId || !user) return;
    getDocById("Workspace", readId).then(
      (doc) => setOneOff(doc ? `ok ${doc.title}` : "missing"),
      (failure: unknown) => setOneOff(errorCode(failure) ?? "failed"),
    );
  }, [readId, user]);
  return (
    <Flex direction="column" gap={2} p={4} data-testid="signed-in">
      <Text data-testid="user">{user ? makeUserDisplayName(user) : "…"}</Text>
      <Text data-testid="admin">{user ? String(user.isAdmin) : "…"}</Text>
      <Text data-testid="workspaces">
        {workspaces ? workspaces.map((w) => w.title).join(", ") || "none" : error ? `error ${errorCode(error)}` : "…"}
      </Text>
      {readId && (
        <>
          <Text data-testid="read-once">{oneOff}</Text>
          <Text data-testid="read-live">
            {liveStatus} {liveDoc ? liveDoc.title : String(liveDoc)}
          </Text>
        </>
      )}
      {facilities && (
        <Text data-testid="facilities" whiteSpace="pre">
          {facilities.map((facility) => `${facility.title} ${facility.imageUrl}`).join("\n")}
        </Text>
      )}
      <Box>
        <Button onClick={() => void signOut()}>Logout</Button>
      </Box>
    </Flex>
  );
}

export default function AuthGateSection() {
  const settings = getCloudSettings();
  if (!settings.emulatorHost && !settings.firebase.apiKey) {
    return <Text>No cloud is configured for this build.</Text>;
  }
  return (
    <QueryClientProvider client={queryClient}>
      <Box position="relative" minHeight="760px" data-testid="auth-gate">
        <AuthProvider>
          <SignedIn />
        </AuthProvider>
      </Box>
      <Toaster />
    </QueryClientProvider>
  );
}
