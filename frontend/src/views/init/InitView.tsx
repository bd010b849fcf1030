// The operator settings screen: the first screen after every page start. The operator picks what
// the kiosk runs, watches it load, edits the visitor settings and leaves with "Done".
import { memo, useEffect, useState } from "react";
import { Box, Button, Divider, Flex, Text } from "@/components/base";
import { RectangleStackIcon, UsersIcon } from "@/components/icons";
import { glassPanelStyle } from "@/src/components/scaled/GlassPanel";
import { useCloudOnline, useLoading } from "@/src/components/providers/LoadingProvider";
import { useSession } from "@/src/components/providers/SessionContext";
import { useCoverAhead, useCoverUrl } from "@/src/views/screensaver/useScreensaver";
import { AboutButton } from "./AboutButton";
import { ContentSelect } from "./ContentSelect";
import { Section } from "./Section";
import { UserBox } from "./UserBox";
import { VisitorSettings } from "./VisitorSettings";

/** "Done" waits for loading to finish and for the visitor settings to be saved or cancelled. */
export const isDoneEnabled = (loadingStatus: string, unsaved: boolean) => loadingStatus === "done" && !unsaved;

const { borderRadius: glassRadius, ...glass } = glassPanelStyle(1);

// The screen draws again at every step of loading; the visitor panel (the largest part of it) shows
// nothing of loading, so it draws again only when its facility or user changes.
const VisitorPanel = memo(VisitorSettings);

export function InitView() {
  const [unsaved, setUnsaved] = useState(false);
  const { status } = useLoading();
  const { updateStatus } = useSession();
  const online = useCloudOnline();
  useCoverAhead(useCoverUrl(), status === "done");
  const canLeave = isDoneEnabled(status, unsaved);
  // One console line each time the screen has been painted with "Done" ready: the start seen from
  // outside. The frame callback comes with the frame that paints this drawing; the task after it, once painted.
  useEffect(() => {
    if (!canLeave) return;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const frame = requestAnimationFrame(() => (timer = setTimeout(() => console.info("Settings ready"))));
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [canLeave]);

  return (
    <Flex position="relative" direction="column" align="center" justify="space-between" w="100%" h="100%" p="16px">
      <Box h="40px" flexShrink={0} />
      <Flex direction="column" align="flex-end" gap="16px" w="700px" maxW="90vw" h="550px" maxH="80vh">
        <Box h="44px" flexShrink={0} />
        <Flex
          {...(glass as object)}
          position="relative"
          borderRadius={`${glassRadius}px`}
          direction="row"
          gap="48px"
          p="28px"
          overflow="hidden"
          flex={1}
          minH={0}
          w="100%"
        >
          <Section title="Select Facility" icon={<RectangleStackIcon size="sm" />} w="275px" flexShrink={0}>
            <ContentSelect flex={1} />
          </Section>
          <Divider orientation="vertical" />
          <Section title="Manage Visitor" icon={<UsersIcon size="sm" />} flex={1} minW={0}>
            <VisitorPanel flex={1} onDirty={setUnsaved} />
          </Section>
        </Flex>
        <Button bg="white" color="black" flexShrink={0} disabled={!canLeave} onClick={() => updateStatus("screensaver")}>
          Done
        </Button>
      </Flex>
      <UserBox />
      <AboutButton position="absolute" left="16px" bottom="16px" />
      {!online && (
        <Text position="absolute" right="24px" bottom="24px">
          Offline
        </Text>
      )}
    </Flex>
  );
}
