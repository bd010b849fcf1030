// The provider stack of the kiosk page, outermost first; every screen lives inside all of them.
import type { ReactNode } from "react";
import { ChakraProvider } from "@chakra-ui/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { Flex } from "@/components/base";
import { pageSystem, forceDark } from "@/components/theme";
import { ColorModeProvider } from "@/components/providers/ColorModeProvider";
import { PostHogProvider } from "@/components/providers/PostHogProvider";
import { AlertProvider } from "@/components/providers/AlertProvider";
import { Toaster } from "@/components/overlays/Toaster";
import { AuthProvider, LogoLoader } from "@/components/auth";
import { DimensionsProvider } from "./components/providers/DimensionsProvider";
import { VeltranoConfigProvider } from "./components/providers/VeltranoConfigProvider";
import { LoadingProvider } from "./components/providers/LoadingProvider";
import { AfterProviders } from "./components/providers/AfterProviders";
import { SelectionCountsProvider } from "./components/providers/SelectionCountsProvider";
import { SessionContextProvider } from "./components/providers/SessionContextProvider";
import { TimeoutProvider } from "./components/providers/TimeoutProvider";
import { ShortcutProvider } from "./components/providers/ShortcutProvider";
import { Content } from "./components/content/Content";
import { FileLoaderToast } from "./components/FileLoader";

const queryClient = new QueryClient();

export function App() {
  return (
    <DimensionsProvider height="100vh" width="100vw">
      <Flex flex={1} {...forceDark}>
        <AlertProvider>
          <AuthProvider>
            <VeltranoConfigProvider cache>
              <LoadingProvider>
                <SelectionCountsProvider>
                  <SessionContextProvider cache={false}>
                    <TimeoutProvider>
                      <ShortcutProvider>
                        {/* The logo stays until the screens draw: it is what shows while the account is looked up. */}
                        <AfterProviders placeholder={<LogoLoader />}>
                          <Content />
                          <FileLoaderToast />
                        </AfterProviders>
                      </ShortcutProvider>
                    </TimeoutProvider>
                  </SessionContextProvider>
                </SelectionCountsProvider>
              </LoadingProvider>
            </VeltranoConfigProvider>
          </AuthProvider>
        </AlertProvider>
      </Flex>
    </DimensionsProvider>
  );
}

export function Root({ children = <App /> }: { children?: ReactNode }) {
  return (
    <PostHogProvider>
      <ChakraProvider value={pageSystem}>
        <ColorModeProvider forcedTheme="dark">
          <QueryClientProvider client={queryClient}>
            {children}
            <Toaster />
          </QueryClientProvider>
        </ColorModeProvider>
      </ChakraProvider>
    </PostHogProvider>
  );
}
