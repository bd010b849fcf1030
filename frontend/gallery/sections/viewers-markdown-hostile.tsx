import "@/styles/shared.css";
import "@/styles/kiosk.css";
import { Box, Flex } from "@/components/base";
import { MarkdownEditor } from "@/components/MarkdownEditor";
import { HOSTILE_MARKDOWN } from "@/components/MarkdownEditor/hostileMarkdown.fixture";
import { DimensionsProvider } from "@/src/components/providers/DimensionsProvider";
import { SMarkdown } from "@/src/components/scaled";

export const title = "Markdown views with hostile texts";

// Every hostile text in the visitor view and in the editor, one row each.
export default function ViewersMarkdownHostile() {
  return (
    <DimensionsProvider position="relative" w="100%" h="auto" minH="100vh">
      <Flex direction="column" gap="6px" color="white" p="8px">
        {HOSTILE_MARKDOWN.map(([name, stored]) => (
          <Flex key={name} gap="12px" data-testid="hostile-row" data-name={name} align="flex-start">
            <Box w="260px" fontSize="12px" opacity={0.7}>{name}</Box>
            <Box w="420px" data-testid="hostile-view"><SMarkdown value={stored} bodySize={16} /></Box>
            <Box w="420px" data-testid="hostile-editor"><MarkdownEditor value={stored} /></Box>
          </Flex>
        ))}
      </Flex>
    </DimensionsProvider>
  );
}
