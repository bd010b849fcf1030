import { useState } from "react";
import "@/styles/shared.css";
import "@/styles/kiosk.css";
import { Box, Flex } from "@/components/base";
import { PDFViewer, VideoPlayer } from "@/components/media";
import { MarkdownEditor } from "@/components/MarkdownEditor";

export const title = "Media viewers";

const query = new URLSearchParams(location.search);

export default function ViewersMedia() {
  const [cover, setCover] = useState<string | undefined>(query.get("cover") ?? "/fixtures/cover.png");
  const [pdfDrawing, setPdfDrawing] = useState(0);
  return (
    <Flex gap="24px" align="flex-start" color="white">
      <Flex direction="column" gap="8px">
        <Box w="814px" h="600px" data-testid="pdf-box" bg="gray.700">
          <PDFViewer key={pdfDrawing} file={query.get("pdf") ?? "/fixtures/three.pdf"} scrollBarWidth={14} h="100%" />
        </Box>
        <button data-testid="draw-pdf-again" onClick={() => setPdfDrawing((n) => n + 1)}>Draw the PDF again</button>
      </Flex>
      <Flex direction="column" gap="8px">
        <Box w="480px" h="270px" data-testid="video-box" bg="black">
          <VideoPlayer src={query.get("video") ?? "/fixtures/clip.mp4"} cover={cover} width="100%" height="100%" controls muted />
        </Box>
        <button data-testid="drop-cover" onClick={() => setCover(undefined)}>Drop cover</button>
        <Box w="300px" data-testid="clamped">
          <MarkdownEditor
            readOnly
            lineClamp={4}
            value={"A long paragraph about the facility that goes on well past four lines of text in this narrow box, " +
              "so that the view has to cut it and end the last shown line with an ellipsis instead of showing all of it."}
          />
        </Box>
      </Flex>
    </Flex>
  );
}
