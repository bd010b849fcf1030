import { useState } from "react";
import "@/styles/shared.css";
import "@/styles/kiosk.css";
import { Box, Flex } from "@/components/base";
import { PDFViewer, VideoPlayer } from "@/components/media";

export const title = "Media viewers";

const query = new URLSearchParams(location.search);

export default function ViewersMedia() {
  const [cover, setCover] = useState<string | undefined>(query.get("cover") ?? "/fixtures/cover.png");
  return (
    <Flex gap="24px" align="flex-start" color="white">
      <Box w="814px" h="600px" data-testid="pdf-box" bg="gray.700">
        <PDFViewer file={query.get("pdf") ?? "/fixtures/three.pdf"} scrollBarWidth={14} h="100%" />
      </Box>
      <Flex direction="column" gap="8px">
        <Box w="480px" h="270px" data-testid="video-box" bg="black">
          <VideoPlayer src={query.get("video") ?? "/fixtures/clip.mp4"} cover={cover} width="100%" height="100%" controls muted />
        </Box>
        <button data-testid="drop-cover" onClick={() => setCover(undefined)}>Drop cover</button>
      </Flex>
    </Flex>
  );
}
