import type { ReactNode } from "react";
import { ChakraProvider } from "@chakra-ui/react";
import { system, forceDark } from "../components/theme";
import { ColorModeProvider } from "../components/providers/ColorModeProvider";
import { Box } from "../components/base";

// The kit's real providers as the kiosk page mounts them: the design system and forced dark mode.
export function GalleryProviders({ children }: { children: ReactNode }) {
  return (
    <ChakraProvider value={system}>
      <ColorModeProvider forcedTheme="dark">
        <Box {...forceDark} bg="gray.900" minH="100vh">
          {children}
        </Box>
      </ColorModeProvider>
    </ChakraProvider>
  );
}
