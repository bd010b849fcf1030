// The on-screen keyboard: a light panel near the bottom of the window with a text field over the
// keyboard. The mode belongs to the field and outlives each opening.
import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import SimpleKeyboard, { type KeyboardOptions, type SimpleKeyboard as KeyboardInstance } from "react-simple-keyboard";
import "react-simple-keyboard/build/css/index.css";
import { Box } from "@/components/base";
import { Dialog } from "@/components/overlays/Dialog";
import { TextField, type TextFieldProps } from "@/components/form/TextField";
import { keyboardDisplay, keyboardLayout } from "./keyboardLayout";
import {
  getKeyboardLeft, getKeyboardWidth, getLayoutName, getModeAfterChange, getModeAfterKey, getModeAtOpening,
  type KeyboardMode,
} from "./keyboardMode";

export interface KeyboardProps extends Omit<TextFieldProps, "value" | "onChange" | "rightElement"> {
  /** The element of the field being edited; the panel stands under it. */
  inputRef?: HTMLElement | null;
  open: boolean;
  onClose: () => void;
  value: string;
  onChange: (text: string) => void;
  keyboardOptions?: Partial<KeyboardOptions>;
  rightElement?: unknown;
}

const keepKeysInPanel = (event: KeyboardEvent) => event.stopPropagation();

export function Keyboard({
  inputRef,
  open,
  onClose,
  value,
  onChange,
  keyboardOptions,
  rightElement: _unused,
  onKeyDown,
  ...fieldProps
}: KeyboardProps) {
  const [mode, setMode] = useState<KeyboardMode>("lower");
  // Each opening creates the keyboard afresh, with the value as its text.
  const [opening, setOpening] = useState(0);
  const [wasOpen, setWasOpen] = useState(false);
  if (open !== wasOpen) {
    setWasOpen(open);
    if (open) {
      setMode((current) => getModeAtOpening(current, value));
      setOpening((count) => count + 1);
    }
  }

  const keyboard = useRef<KeyboardInstance | null>(null);
  const valueRef = useRef(value);
  valueRef.current = value;
  const panelField = useRef<(HTMLInputElement & HTMLTextAreaElement) | null>(null);

  // A value changed from outside (typed into the panel's field, or emptied by the caller) becomes
  // the keyboard's own text.
  useEffect(() => {
    const instance = keyboard.current;
    if (!open || !instance || instance.getInput() === value) return;
    instance.setInput(value);
    setMode((current) => getModeAfterChange(current, value));
  }, [open, value]);

  const changed = (text: string) => {
    setMode((current) => getModeAfterChange(current, text));
    onChange(text);
  };

  const pressed = (button: string) => {
    setMode((current) => getModeAfterKey(current, button));
    if (button === "{enter}") onClose();
  };

  const windowWidth = typeof window === "undefined" ? 0 : window.innerWidth;
  const left = open ? getKeyboardLeft(inputRef?.getBoundingClientRect() ?? null, windowWidth) : 0;

  return (
    <Dialog
      open={open}
      placement="center"
      lazyMount
      unmountOnExit
      onClose={onClose}
      initialFocusEl={() => panelField.current}
      contentProps={{
        position: "fixed",
        left: `${left}px`,
        bottom: "15vh",
        m: 0,
        width: `${getKeyboardWidth(windowWidth)}px`,
        // The dialog's own size sets a narrower maximum width; the panel's width is its own.
        maxW: "none",
        bg: "white",
        borderRadius: "12px",
        overflow: "hidden",
      }}
    >
      <TextField
        {...fieldProps}
        ref={panelField}
        value={value}
        onChange={(event) => {
          keyboard.current?.setInput(event.target.value);
          changed(event.target.value);
        }}
        onKeyDown={onKeyDown ?? keepKeysInPanel}
        variant="flushed"
        borderRadius="none"
        bg="white"
        px="16px"
        py="16px"
        h="auto"
        autoFocus
      />
      {/* Pressing a key must not take the focus (and the caret) away from the panel's field. */}
      <Box onMouseDown={(event) => event.preventDefault()} data-keyboard-mode={mode}>
        {open && (
          <SimpleKeyboard
            key={opening}
            keyboardRef={(instance: KeyboardInstance) => {
              keyboard.current = instance;
              instance?.setInput(valueRef.current);
            }}
            layout={keyboardLayout}
            display={keyboardDisplay}
            layoutName={getLayoutName(mode)}
            onChange={changed}
            onKeyPress={pressed}
            {...keyboardOptions}
          />
        )}
      </Box>
    </Dialog>
  );
}
