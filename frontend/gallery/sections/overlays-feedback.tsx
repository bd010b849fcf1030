import { useState } from "react";
import { Box, Button, Flex, Text } from "../../components/base";
import { HelpHover } from "../../components/overlays/HelpHover";
import { LoaderCover } from "../../components/overlays/LoaderCover";
import { Progress } from "../../components/overlays/Progress";
import { ProgressCircle } from "../../components/overlays/ProgressCircle";
import { Toaster } from "../../components/overlays/Toaster";
import { toaster } from "../../components/overlays/toaster";

export const title = "Overlays: toasts, progress, help";

export default function OverlaysFeedback() {
  const [loading, setLoading] = useState(true);
  return (
    <Flex direction="column" gap="4" maxW="640px">
      <Toaster />
      <Flex gap="2" wrap="wrap">
        <Button variant="outline" onClick={() => toaster.create({ type: "success", title: "Template copied" })}>Success toast</Button>
        <Button variant="outline" onClick={() => toaster.create({ type: "error", title: "Layout not found" })}>Error toast</Button>
        <Button
          variant="outline"
          onClick={() =>
            toaster.create({
              type: "info",
              title: "Update available",
              duration: 999999,
              closable: true,
              action: { label: "Update", onClick: () => {} },
            })
          }
        >
          Update offer
        </Button>
        <Button variant="outline" onClick={() => toaster.create({ type: "loading", title: "Loading media", description: "3 of 12 files" })}>Loading toast</Button>
      </Flex>
      <Progress size="xs" borderRadius={2} value={40} />
      <Progress size="xs" borderRadius={2} isIndeterminate />
      <Flex gap="4" align="center">
        <ProgressCircle value={65} />
        <ProgressCircle isIndeterminate />
        <Text>
          Help <HelpHover text="Shown to visitors above the names." />
        </Text>
        <Text>
          Touch help <HelpHover interactive text="Opens on a tap." />
        </Text>
      </Flex>
      <LoaderCover show={loading} progress={30} w="240px" borderRadius="md" overflow="hidden">
        <Box p="6" bg="gray.700">
          <Button onClick={() => setLoading(false)}>Covered button</Button>
        </Box>
      </LoaderCover>
    </Flex>
  );
}
