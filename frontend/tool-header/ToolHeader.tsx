// The header strip along the bottom of a tool window: the tool's title and a close button.
import { Box, Flex, Icon, IconButton, Text } from "@/components/base";
import { forceLight } from "@/components/theme";
import { getCurrentWindowLabel, hideWindow } from "@/utils/shell";
import { labelHeight } from "@/src/utils/toolUtils";

/** The title given in the page address, "" when absent. */
export function getHeaderTitle(search: string): string {
  return new URLSearchParams(search).get("title") ?? "";
}

/** Hides the tool window this header belongs to; does nothing in the main window. */
export async function handleHeaderCloseButton(): Promise<void> {
  const label = getCurrentWindowLabel();
  if (label === "main") return;
  await hideWindow(label);
}

export function ToolHeader() {
  const title = getHeaderTitle(window.location.search);
  return (
    <Box {...forceLight}>
      <Flex h={`${labelHeight}px`} w="100%" align="center" justify="space-between" px="20px">
        <Text textStyle="h3" m={0}>
          {title}
        </Text>
        <IconButton
          variant="ghost"
          aria-label={`Close ${title}`}
          icon={<Icon size="lg">close</Icon>}
          onClick={() => {
            handleHeaderCloseButton().catch((error: unknown) => console.error("Could not hide the tool", error));
          }}
        />
      </Flex>
    </Box>
  );
}
