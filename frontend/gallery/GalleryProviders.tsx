import type { ReactNode } from "react";
import { ChakraProvider } from "@chakra-ui/react";
import "material-symbols/outlined.css";
import { system, forceDark, forceLight } from "../components/theme";
import { ColorModeProvider } from "../components/providers/ColorModeProvider";
import { Box } from "../components/base";

// The kit's real providers as the kiosk page mounts them: the design system and forced dark mode
// ("?mode=light" forces light instead, to check the light branch of the kit's colours).
const light = new URLSearchParams(location.search).get("mode") === "light";

export function GalleryProviders({ children }: { children: ReactNode }) {
  return (
    <ChakraProvider value={system}>
      <ColorModeProvider forcedTheme={light ? "light" : "dark"}>
        <Box {...(light ? forceLight : forceDark)} bg={light ? "gray.100" : "gray.900"} minH="100vh">
          {children}
        </Box>
      </ColorModeProvider>
    </ChakraProvider>
  );
}
