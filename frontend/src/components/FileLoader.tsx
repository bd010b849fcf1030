// The loading indicator: the run's error, or a progress bar and a line saying what is loading.
import { forwardRef } from "react";
import { Flex, Text, type FlexProps } from "@/components/base";
import { Progress } from "@/components/overlays/Progress";
import { useLoading } from "./providers/LoadingProvider";
import { useSession } from "./providers/SessionContext";
import type { LoadingStatus } from "@/src/utils/loadingRun";

const NBSP = "\u00a0";

/** The line under the bar: what is loading, followed by a space that keeps the line's height. */
export function getLoaderText(status: LoadingStatus): string {
  const text = status === "getting-documents" ? "Updating configuration..." : status === "getting-assets" ? "Downloading files..." : "";
  return text + NBSP;
}

export const isLoadingAssets = (status: LoadingStatus) =>
  status === "getting-documents" || status === "getting-asset-meta" || status === "getting-assets";

export const FileLoader = forwardRef<HTMLDivElement, FlexProps>(function FileLoader(props, ref) {
  const { status, error, assetProgress } = useLoading();
  if (error) {
    return (
      <Flex ref={ref} {...props}>
        <Text color="danger.500">{error}</Text>
      </Flex>
    );
  }
  return (
    <Flex ref={ref} direction="column" gap={1} {...props}>
      {isLoadingAssets(status) && (
        <Progress
          size="xs"
          borderRadius={2}
          isIndeterminate={assetProgress === -1}
          value={assetProgress === -1 ? undefined : assetProgress * 100}
        />
      )}
      <Text whiteSpace="nowrap">{getLoaderText(status)}</Text>
    </Flex>
  );
});

/** Whether the toast shows: on the visitor screens while a run is still under way. */
export const shouldShowFileLoaderToast = (sessionStatus: string, loadingStatus: LoadingStatus) =>
  sessionStatus !== "init" && loadingStatus !== "done";

export function FileLoaderToast() {
  const { status: sessionStatus } = useSession();
  const { status } = useLoading();
  if (!shouldShowFileLoaderToast(sessionStatus, status)) return null;
  return (
    <Flex
      position="fixed"
      bottom="8px"
      left="50%"
      transform="translateX(-50%)"
      zIndex={100}
      bg="secondary.700"
      p={4}
      borderRadius="sm"
      gap={6}
      align="center"
    >
      <img src="/common/tessarine-icon-light.svg" alt="" style={{ height: 20 }} />
      <FileLoader w="200px" />
    </Flex>
  );
}
