// The layout shortcut: one chosen layout of the template shown above the current screen, below the
// logo and the footer, so the footer's "Done" closes it again.
import { createContext, useCallback, useContext, useEffect, useMemo, useState, type ReactNode } from "react";
import { Box } from "@/components/base";
import { cssUrl } from "@/utils/css";
import { Layout } from "@/src/components/Layout";
import { SView } from "@/src/components/scaled";
import { useDefaultBackground } from "@/src/components/trait-selection/useTraits";
import { getShortcutKeyPath, isFooterShown } from "@/src/utils/footer";
import { useSession } from "./SessionContext";
import { useVeltranoConfig } from "./VeltranoConfigProvider";

export interface IShortcutContext {
  showShortcut: boolean;
  toggleShortcut: () => void;
}

export const ShortcutContext = createContext<IShortcutContext>({ showShortcut: false, toggleShortcut: () => undefined });

export const useShortcut = () => useContext(ShortcutContext);

function ShortcutOverlay({ keyPath }: { keyPath: string }) {
  const background = useDefaultBackground();
  return (
    <Box
      data-testid="shortcut-overlay"
      position="absolute"
      inset={0}
      zIndex={1}
      display="flex"
      alignItems="center"
      justifyContent="center"
      backgroundImage={background ? cssUrl(background) : undefined}
      backgroundSize="cover"
      backgroundPosition="center"
      backgroundRepeat="no-repeat"
    >
      <SView gap={15}>
        <SView w={1000} h={700}>
          <Layout keyPath={keyPath} />
        </SView>
      </SView>
    </Box>
  );
}

export function ShortcutProvider({ children }: { children?: ReactNode }) {
  const { status } = useSession();
  const { templateDocs } = useVeltranoConfig();
  const [show, setShow] = useState(false);
  const toggleShortcut = useCallback(() => setShow((shown) => !shown), []);

  // The settings and attract screens never keep it open.
  const sessionRuns = isFooterShown(status);
  useEffect(() => {
    if (!sessionRuns) setShow(false);
  }, [sessionRuns]);

  const showShortcut = show && sessionRuns;
  const keyPath = getShortcutKeyPath(templateDocs);
  const value = useMemo(() => ({ showShortcut, toggleShortcut }), [showShortcut, toggleShortcut]);
  return (
    <ShortcutContext.Provider value={value}>
      {children}
      {showShortcut && keyPath !== undefined && <ShortcutOverlay keyPath={keyPath} />}
    </ShortcutContext.Provider>
  );
}
