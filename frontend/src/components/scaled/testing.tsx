// Test helper: renders inside the kit's design system at a given window size.
import { ChakraProvider } from "@chakra-ui/react";
import { render } from "@testing-library/react";
import type { ReactElement, ReactNode } from "react";
import { system } from "@/components/theme";
import { DimensionsContext } from "@/src/components/providers/DimensionsProvider";

export function renderAt(ui: ReactElement, width = 1920, height = 1080) {
  const wrapper = ({ children }: { children: ReactNode }) => (
    <ChakraProvider value={system}>
      <DimensionsContext.Provider value={{ dimensions: { width, height } }}>{children}</DimensionsContext.Provider>
    </ChakraProvider>
  );
  return render(ui, { wrapper });
}
