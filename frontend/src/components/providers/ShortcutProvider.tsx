// The layout shortcut: one chosen layout of the template shown above the current screen, below the
// logo and the footer, so the footer's "Done" closes it again.
import { createContext, useCallback, useContext, useEffect, useMemo, useState, type ReactNode } from "react";
import { lazyView } from "@/src/components/lazyView";
import { getShortcutKeyPath, isFooterShown } from "@/src/utils/footer";
import { useSession } from "./SessionContext";
import { useVeltranoConfig } from "./VeltranoConfigProvider";

export interface IShortcutContext {
  showShortcut: boolean;
  toggleShortcut: () => void;
}

export const ShortcutContext = createContext<IShortcutContext>({ showShortcut: false, toggleShortcut: () => undefined });

export const useShortcut = () => useContext(ShortcutContext);

/** The layout engine loads with the first shortcut shown (or once the start is over), not with the page. */
export const ShortcutOverlay = lazyView(() => import("./ShortcutOverlay").then((module) => module.ShortcutOverlay));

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
