import type { ReactNode } from "react";
import { ChakraProvider } from "@chakra-ui/react";
import { system } from "../components/theme";

// The theme provider the kit needs; the foundation work replaces this with the kit's own provider.
export function GalleryProviders({ children }: { children: ReactNode }) {
  return <ChakraProvider value={system}>{children}</ChakraProvider>;
}
