// A text field that keeps its own draft and reports it once typing pauses.
import { forwardRef, useEffect, useRef, useState } from "react";
import { Icon } from "../overlays/foundation";
import { TextField, type TextFieldProps } from "./TextField";

export type SyncStatus = "pending" | "synced" | "error";

export interface DebouncedTextFieldProps extends Omit<TextFieldProps, "onChange" | "value"> {
  value?: string;
  onChange?: (text: string) => void;
  debounceTime?: number;
  controlled?: boolean;
  showStatus?: boolean;
}

/** How long a pending edit may wait for the caller's new value before it shows as failed,
 * and how long a confirmed edit shows as synced. */
export const STATUS_MS = 2000;

const statusColor: Record<SyncStatus, string> = { pending: "gray.500", synced: "green.500", error: "red.500" };

export const DebouncedTextField = forwardRef<HTMLInputElement & HTMLTextAreaElement, DebouncedTextFieldProps>(
  function DebouncedTextField(
    { value, onChange, debounceTime = 300, controlled, showStatus, isError, rightElement, ...rest },
    ref,
  ) {
    const [draft, setDraft] = useState(value ?? "");
    const [status, setStatus] = useState<SyncStatus | null>(null);
    const debounce = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
    const statusTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
    const draftRef = useRef(draft);
    draftRef.current = draft;

    const showFor = (next: SyncStatus | null, then?: SyncStatus | null) => {
      clearTimeout(statusTimer.current);
      setStatus(next);
      if (then !== undefined) statusTimer.current = setTimeout(() => setStatus(then), STATUS_MS);
    };

    // A new value from the caller: replaces the draft when controlled; confirms a matching draft.
    const seen = useRef(value);
    useEffect(() => {
      if (seen.current === value) return;
      seen.current = value;
      if (controlled && value !== undefined) setDraft(value);
      if (showStatus && value === draftRef.current) showFor("synced", null);
    }, [value, controlled, showStatus]);

    useEffect(
      () => () => {
        clearTimeout(debounce.current);
        clearTimeout(statusTimer.current);
      },
      [],
    );

    return (
      <TextField
        ref={ref}
        {...rest}
        isError={isError}
        borderWidth={isError ? "1px" : undefined}
        borderColor={isError ? "red.500" : undefined}
        {...(value !== undefined ? { value: draft } : {})}
        rightElement={
          showStatus && status ? (
            <Icon data-status={status} size="sm" color={statusColor[status]}>
              cached
            </Icon>
          ) : (
            rightElement
          )
        }
        onChange={(event) => {
          const text = event.target.value;
          setDraft(text);
          if (showStatus && text !== value) showFor("pending", "error");
          clearTimeout(debounce.current);
          debounce.current = setTimeout(() => onChange?.(text), debounceTime);
        }}
      />
    );
  },
);
