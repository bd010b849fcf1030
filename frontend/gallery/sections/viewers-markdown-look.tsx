import "@/styles/shared.css";
import "@/styles/kiosk.css";
import { Box, Flex } from "@/components/base";
import { MarkdownEditor } from "@/components/MarkdownEditor";
import { MARKDOWN_SAMPLES } from "@/components/MarkdownEditor/markdownSamples.fixture";
import { DimensionsProvider, useScale } from "@/src/components/providers/DimensionsProvider";
import { SMarkdown, SView, type SMarkdownProps } from "@/src/components/scaled";
import { markdownLook } from "@/src/components/scaled/SMarkdown";
import { useScaledTheme } from "@/src/components/scaled/theme";

export const title = "Markdown view beside the read-only editor";

/** The read-only editor in the visitor screens' markdown look: what the view must draw alike. */
function EditorTwin({ value, bodySize = 18, baseWeight, color, containerProps }: SMarkdownProps) {
  const scale = useScale();
  const { fontFamily } = useScaledTheme();
  const look = markdownLook({ bodySize, baseWeight, color, fontFamily, scale });
  return (
    <SView overflow="auto" {...containerProps} className={look.className} style={look.style}>
      <MarkdownEditor readOnly value={value} containerProps={{ flex: "none" }} />
    </SView>
  );
}

type Case = [name: string, props: SMarkdownProps];
const CASES: Case[] = [
  ...MARKDOWN_SAMPLES.map(([name, value]): Case => [name, { value }]),
  ["body 24, weight 700, coloured", { value: "# Head\n\nSome **bold** and *italic* text\n\n- a\n- b", bodySize: 24, baseWeight: 700, color: "#ffcc00" }],
  ["centred in its box", { value: "Centred\n\ntext", containerProps: { alignItems: "center", textAlign: "center" } }],
  ["right, at the bottom", { value: "Right", containerProps: { alignItems: "flex-end", justifyContent: "flex-end", textAlign: "right", h: 120 } }],
];

// Each case twice, the view and the editor, in cells of one size, for a browser test to compare.
export default function ViewersMarkdownLook() {
  return (
    <DimensionsProvider position="relative" w="100%" h="auto" minH="100vh">
      <Flex direction="column" gap="4px" color="white" p="8px">
        {CASES.map(([name, props]) => (
          <Flex key={name} gap="12px" data-testid="look-row" data-name={name} align="stretch">
            <Box w="200px" fontSize="11px" opacity={0.7}>{name}</Box>
            <Box w="460px" display="flex" data-testid="look-view"><SMarkdown {...props} containerProps={{ flex: 1, ...props.containerProps }} /></Box>
            <Box w="460px" display="flex" data-testid="look-editor"><EditorTwin {...props} containerProps={{ flex: 1, ...props.containerProps }} /></Box>
          </Flex>
        ))}
      </Flex>
    </DimensionsProvider>
  );
}
