// The toast area, mounted once per page beside the application.
import { Spinner, Stack, Toast, Toaster as LibToaster } from "@chakra-ui/react";
import { Portal, forceLight } from "./foundation";
import { pauseToastsWhilePageHidden, toaster } from "./toaster";
import { useEffect } from "react";

export function Toaster() {
  useEffect(() => pauseToastsWhilePageHidden(), []);
  return (
    <Portal>
      <LibToaster toaster={toaster} insetInline={{ mdDown: "1rem" }} {...forceLight}>
        {(toast) => (
          <Toast.Root width={{ md: "sm" }}>
            {toast.type === "loading" ? <Spinner size="sm" color="blue.solid" /> : <Toast.Indicator />}
            <Stack gap="0.25rem" flex="1" maxWidth="100%">
              {toast.title && <Toast.Title>{toast.title}</Toast.Title>}
              {toast.description && <Toast.Description>{toast.description}</Toast.Description>}
            </Stack>
            {toast.action && <Toast.ActionTrigger>{toast.action.label}</Toast.ActionTrigger>}
            {toast.closable && <Toast.CloseTrigger />}
          </Toast.Root>
        )}
      </LibToaster>
    </Portal>
  );
}
