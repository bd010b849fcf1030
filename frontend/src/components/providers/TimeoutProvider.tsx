// Inactivity: the idle flag, the way back to the attract screen, the time-out dialog and the
// automatic end of a session left alone. Every tap inside restarts the timers before the tapped
// control acts; a tap on the attract screen starts a session.
import {
  createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type MouseEvent, type ReactNode,
} from "react";
import { Flex } from "@chakra-ui/react";
import { createInactivityTimers, getTimerPlan, getTimerScale, type InactivityState } from "@/src/utils/inactivity";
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

export function TimeoutProvider({ children }: { children?: ReactNode }) {
  const session = useSession();
  const { status, routeSteps } = session;
  const latest = useRef(session);
  latest.current = session;
  const [{ isIdle, dialogOpen }, setState] = useState<InactivityState>({ isIdle: false, dialogOpen: false });
  const [timers] = useState(() =>
    createInactivityTimers(
      {
        toScreensaver: () => latest.current.updateStatus("screensaver"),
        beforeDialog: hideShownTool,
        autoEnd: () => latest.current.endSession("timeout-auto"),
      },
      setState,
      () => getTimerScale(),
    ),
  );

  const reset = useCallback(() => {
    const { status: now, routeSteps: steps } = latest.current;
    timers.restart(getTimerPlan(now, steps));
  }, [timers]);

  useEffect(() => {
    reset();
  }, [status, routeSteps, reset]);

  useEffect(() => () => timers.dispose(), [timers]);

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
