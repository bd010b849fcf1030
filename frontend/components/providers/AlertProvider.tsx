// Alert, confirm and prompt dialogs offered as promises to everything below the provider.
import { Box, Flex, Input } from "@chakra-ui/react";
import {
  createContext,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  useSyncExternalStore,
  type ReactNode,
} from "react";
import { Button, type ButtonProps } from "../overlays/foundation";
import { Dialog, type DialogProps } from "../overlays/Dialog";
import { newAlertRequests, type AlertAnswer, type AlertResult, type AlertType } from "./AlertProvider.state";

export type { AlertType, AlertResult };

export interface AlertOpenerProps {
  okText?: string;
  cancelText?: string;
  icon?: ReactNode;
  dialogProps?: Partial<DialogProps>;
  okButtonProps?: ButtonProps;
  cancelButtonProps?: ButtonProps;
  /** Prompt only: the input's initial text. */
  defaultValue?: string;
}

type Opener<R> = (message: ReactNode, options?: AlertOpenerProps) => Promise<R>;

export interface AlertContextValue {
  alert: Opener<true | undefined>;
  confirm: Opener<boolean | undefined>;
  prompt: Opener<string | undefined>;
}

const missing = () => {
  throw new Error("<AlertProvider> is missing");
};

export const AlertContext = createContext<AlertContextValue>({ alert: missing, confirm: missing, prompt: missing });

export function useAlert(): AlertContextValue {
  return useContext(AlertContext);
}

export function AlertProvider({ children }: { children?: ReactNode }) {
  const [requests] = useState(() => newAlertRequests<AlertOpenerProps>());
  const request = useSyncExternalStore(requests.subscribe, requests.current);
  useEffect(() => () => requests.dispose(), [requests]);

  const value = useMemo<AlertContextValue>(() => {
    const opener = (type: AlertType) => (message: ReactNode, options: AlertOpenerProps = {}) =>
      requests.open(type, message, options);
    return {
      alert: opener("Alert") as AlertContextValue["alert"],
      confirm: opener("Confirm") as AlertContextValue["confirm"],
      prompt: opener("Prompt") as AlertContextValue["prompt"],
    };
  }, [requests]);

  return (
    <AlertContext.Provider value={value}>
      {children}
      {request && (
        <AlertDialog
          key={request.id}
          type={request.type}
          message={request.message as ReactNode}
          options={request.options}
          onAnswer={(answer, text) => requests.answer(request.id, answer, text)}
        />
      )}
    </AlertContext.Provider>
  );
}

function AlertDialog({
  type,
  message,
  options,
  onAnswer,
}: {
  type: AlertType;
  message: ReactNode;
  options: AlertOpenerProps;
  onAnswer: (answer: AlertAnswer, text?: string) => void;
}) {
  const { okText = "OK", cancelText = "Cancel", icon, dialogProps, okButtonProps, cancelButtonProps, defaultValue } = options;
  const inputRef = useRef<HTMLInputElement>(null);
  const okRef = useRef<HTMLButtonElement>(null);
  const answer = (event: { preventDefault: () => void } | undefined, how: AlertAnswer) => {
    event?.preventDefault();
    onAnswer(how, inputRef.current?.value ?? "");
  };

  return (
    <Dialog
      open
      placement="center"
      {...dialogProps}
      initialFocusEl={() => (type === "Prompt" ? inputRef.current : okRef.current)}
      onOpenChange={(details) => {
        dialogProps?.onOpenChange?.(details);
        if (!details.open) onAnswer("dismiss");
      }}
      contentProps={{ ...dialogProps?.contentProps, maxW: "sm" }}
      bodyProps={{ ...dialogProps?.bodyProps, p: "1.5rem" }}
      footer={
        <>
          {type !== "Alert" && (
            <Button variant="ghost" mr="0.75rem" onClick={(event) => answer(event, "cancel")} {...cancelButtonProps}>
              {cancelText}
            </Button>
          )}
          <Button ref={okRef} palette="primary" onClick={(event) => answer(event, "ok")} {...okButtonProps}>
            {okText}
          </Button>
        </>
      }
    >
      <Flex gap="1rem" align="center">
        {icon}
        <Flex direction="column" gap="1.25rem" flex={1}>
          <Box textStyle="bodyMedium">{message}</Box>
          {type === "Prompt" && <Input ref={inputRef} defaultValue={defaultValue} />}
        </Flex>
      </Flex>
    </Dialog>
  );
}
