// The header page of tool windows.
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { ChakraProvider } from "@chakra-ui/react";
import { pageSystem } from "@/components/theme";
import { ColorModeProvider } from "@/components/providers/ColorModeProvider";
import { ToolHeader } from "./ToolHeader";
import "../styles/shared.css";

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <ChakraProvider value={pageSystem}>
      <ColorModeProvider>
        <ToolHeader />
      </ColorModeProvider>
    </ChakraProvider>
  </StrictMode>,
);
