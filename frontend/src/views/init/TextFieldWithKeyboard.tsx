// A text field that opens the on-screen keyboard when tapped, instead of taking the focus.
import { forwardRef, useCallback, useState, type MouseEvent } from "react";
import type { KeyboardOptions } from "react-simple-keyboard";
import { TextField, type TextFieldProps } from "@/components/form/TextField";
import { Keyboard } from "./Keyboard";
import { setRef } from "@/components/base/setRef";

export interface TextFieldWithKeyboardProps extends Omit<TextFieldProps, "value" | "onChange"> {
  value: string;
  onChange: (text: string) => void;
  /** Runs after the keyboard closed (enter, or a tap outside it). */
  onKeyboardClose?: () => void;
  keyboardOptions?: Partial<KeyboardOptions>;
}

type FieldElement = HTMLInputElement & HTMLTextAreaElement;

export const TextFieldWithKeyboard = forwardRef<FieldElement, TextFieldWithKeyboardProps>(function TextFieldWithKeyboard(
  { value, onChange, onKeyboardClose, keyboardOptions, label, onClick, ...props },
  ref,
) {
  const [open, setOpen] = useState(false);
  const [field, setField] = useState<FieldElement | null>(null);

  const setRefs = useCallback(
    (el: FieldElement | null) => {
      setField(el);
      setRef(ref, el);
    },
    [ref],
  );

  return (
    <>
      <TextField
        {...props}
        ref={setRefs}
        label={label}
        value={value}
        onChange={(event) => onChange(event.target.value)}
        onClick={(event: MouseEvent<HTMLInputElement>) => {
          // No caret and no system keyboard: the on-screen keyboard edits the value.
          event.currentTarget.blur();
          onClick?.(event);
          if (!props.disabled) setOpen(true);
        }}
      />
      <Keyboard
        {...props}
        inputRef={field}
        open={open}
        value={value}
        onChange={onChange}
        keyboardOptions={keyboardOptions}
        onClose={() => {
          setOpen(false);
          onKeyboardClose?.();
        }}
      />
    </>
  );
});
