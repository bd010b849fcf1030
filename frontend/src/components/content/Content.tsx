// The screen host: picks the screen from the session and cross-fades from one screen to the next.
import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { motion } from "motion/react";
import { Flex } from "@/components/base";
import { useOnline } from "@/utils/cloud";
import { useDefaultFont, useLoadFont } from "@/utils/fonts";
import { getLayerState, getScreen, takesInput } from "@/src/utils/screens";
import { createScreenTransition, type ScreenPair } from "@/src/utils/screenTransition";
import { SCREEN_TRANSITION } from "@/src/globals";
import { useUpdater } from "@/src/utils/useUpdater";
import { useSession } from "../providers/SessionContext";
import { useVeltranoConfig } from "../providers/VeltranoConfigProvider";
import { screenTable, type View } from "./screenTable";
import { CustomerLogo } from "../CustomerLogo";
import { FooterButtons } from "../footer";

export const contentBackground = "linear-gradient(308deg, #5B9C85 21.33%, #3E7F6D 33.42%, #1A2E73 87.76%)";

/** Follows the derived screen through the cross-fade; the first screen shows without one. */
export function useScreenTransition(screen: ReturnType<typeof getScreen>): ScreenPair {
  const [pair, setPair] = useState<ScreenPair>({ prevScreen: screen, nextScreen: screen });
  const host = useRef<ReturnType<typeof createScreenTransition> | null>(null);
  if (!host.current) host.current = createScreenTransition(screen, setPair);
  // Before the paint: a screen shown at once is drawn in the same frame as the change that brought it.
  useLayoutEffect(() => host.current?.go(screen), [screen]);
  useEffect(() => () => host.current?.dispose(), []);
  return pair;
}

/** `views` is the screen table; tests pass their own. */
export function Content({ views = screenTable }: { views?: View[] }) {
  const { status, routeSteps } = useSession();
  const { theme } = useVeltranoConfig();
  const online = useOnline();
  useDefaultFont();
  useLoadFont(theme.fontFamily, online);
  useUpdater();

  const screen = getScreen(status, routeSteps.at(-1)?.type);
  const { prevScreen, nextScreen } = useScreenTransition(screen);

  return (
    <Flex flex={1} position="relative" background={contentBackground} overflow="hidden">
      {views.map(({ screen: layer, Component, keepMounted }) => {
        const state = getLayerState(layer, keepMounted, prevScreen, nextScreen);
        if (!state.mounted || !Component) return null;
        return (
          <motion.div
            key={layer}
            data-screen={layer}
            initial={{ opacity: 0 }}
            animate={{ opacity: state.opacity }}
            transition={state.opacity === 1 ? { duration: 0 } : { duration: SCREEN_TRANSITION / 1000, ease: "easeInOut" }}
            style={{
              position: "absolute",
              inset: 0,
              display: "flex",
              zIndex: state.zIndex,
              // Only the screen being shown takes taps; one that is fading out lets them pass.
              pointerEvents: takesInput(layer, nextScreen) ? "auto" : "none",
            }}
          >
            <Component />
          </motion.div>
        );
      })}
      <CustomerLogo />
      <FooterButtons />
    </Flex>
  );
}
