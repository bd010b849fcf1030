// Test helper: renders a tree inside the kit's design system, as both pages do.
import { ChakraProvider } from "@chakra-ui/react";
import { render, type RenderOptions } from "@testing-library/react";
import type { ReactElement, ReactNode } from "react";
import { system } from "../theme";

// jsdom has no ResizeObserver; the library's positioning and the kit's size hooks expect one.
globalThis.ResizeObserver ??= class {
  observe() {}
  unobserve() {}
  disconnect() {}
};

// Nor does it scroll; the library scrolls lists to the highlighted entry.
Element.prototype.scrollTo ??= function scrollTo() {};

function Providers({ children }: { children: ReactNode }) {
  return <ChakraProvider value={system}>{children}</ChakraProvider>;
}

export function renderWithKit(ui: ReactElement, options?: RenderOptions) {
  return render(ui, { wrapper: Providers, ...options });
}
