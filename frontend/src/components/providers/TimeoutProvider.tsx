// Inactivity: the idle flag, the way back to the attract screen, the time-out dialog and the
// automatic end of a session left alone. Every tap inside restarts the timers before the tapped
// control acts; a tap on the attract screen starts a session.
import {
  createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type MouseEvent, type ReactNode,
} from "react";
import { Flex } from "@chakra-ui/react";
import {
  autoSessionEndTimeout, getTimerPlan, idleTimeout, screensaverTimeout, sessionTimeout,
} from "@/src/utils/inactivity";
import { hideActiveTool, isToolActive } from "@/src/utils/toolUtils";
import { hideShownTool, useSession } from "./SessionContextProvider";
import { TimeoutDialog } from "./TimeoutDialog";

export interface ITimeoutContext {
  isIdle: boolean;
}

export const TimeoutContext = createContext<ITimeoutContext>({ isIdle: false });

export function useTimeout(): ITimeoutContext {
  return useContext(TimeoutContext);
}

type Timers = { idle?: ReturnType<typeof setTimeout>; main?: ReturnType<typeof setTimeout>; autoEnd?: ReturnType<typeof setTimeout> };

export function TimeoutProvider({ children }: { children?: ReactNode }) {
  const session = useSession();
  const { status, routeSteps } = session;
  const [isIdle, setIsIdle] = useState(false);
  const [dialogOpen, setDialogOpen] = useState(false);
  const timers = useRef<Timers>({});
  const latest = useRef(session);
  latest.current = session;

  const clearTimers = useCallback(() => {
    const t = timers.current;
    clearTimeout(t.idle);
    clearTimeout(t.main);
    clearTimeout(t.autoEnd);
    timers.current = {};
  }, []);

  const reset = useCallback(() => {
    setDialogOpen(false);
    setIsIdle(false);
    clearTimers();
    const { status: now, routeSteps: steps } = latest.current;
    const plan = getTimerPlan(now, steps);
    if (plan === "none") return;
    const t = timers.current;
    t.idle = setTimeout(() => setIsIdle(true), idleTimeout);
    if (plan === "screensaver") {
      t.main = setTimeout(() => latest.current.updateStatus("screensaver"), screensaverTimeout);
      return;
    }
    t.main = setTimeout(() => {
      hideShownTool();
      setDialogOpen(true);
      t.autoEnd = setTimeout(() => {
        setDialogOpen(false);
        latest.current.endSession("timeout-auto");
      }, autoSessionEndTimeout);
    }, sessionTimeout);
  }, [clearTimers]);

  useEffect(() => {
    reset();
  }, [status, routeSteps, reset]);

  useEffect(() => clearTimers, [clearTimers]);

  const onTap = useCallback((event: MouseEvent) => {
    if (isToolActive()) {
      event.stopPropagation();
      event.preventDefault();
      hideActiveTool().catch((error: unknown) => console.error(error));
    }
    reset();
    if (latest.current.status === "screensaver") latest.current.startSession();
  }, [reset]);

  const value = useMemo(() => ({ isIdle }), [isIdle]);

  return (
    <TimeoutContext.Provider value={value}>
      <Flex direction="column" flex={1} userSelect="none" onClickCapture={onTap}>
        {children}
        <TimeoutDialog
          open={dialogOpen}
          onEnd={() => latest.current.endSession("timeout-button")}
          onContinue={reset}
          onDismiss={reset}
        />
      </Flex>
    </TimeoutContext.Provider>
  );
}
