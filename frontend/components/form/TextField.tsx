// A labelled text input: single line, growing text area, or password with a visibility toggle.
import {
  Field,
  Input,
  InputGroup,
  Textarea,
  type FieldRootProps,
  type InputGroupProps,
  type InputProps,
} from "@chakra-ui/react";
import { forwardRef, useCallback, useLayoutEffect, useRef, useState, type ChangeEvent, type ReactNode } from "react";
import { EyeIcon, EyeSlashIcon, IconButton } from "../overlays/foundation";
import { InputContainer, type InputContainerProps } from "./InputContainer";
import { setRef } from "../base/setRef";

export type TextFieldVariant = "outline" | "subtle" | "flushed";

type FieldElement = HTMLInputElement & HTMLTextAreaElement;

export interface TextFieldProps extends Omit<InputProps, "onChange" | "variant" | "width"> {
  label?: ReactNode;
  isArea?: boolean;
  isError?: boolean;
  helperText?: ReactNode;
  helperTextProps?: Field.HelperTextProps;
  leftElement?: ReactNode;
  rightElement?: ReactNode;
  controlProps?: FieldRootProps;
  inputContainerProps?: InputContainerProps;
  inputGroupProps?: Omit<InputGroupProps, "children">;
  variant?: TextFieldVariant;
  width?: InputProps["width"];
  onChange?: (event: ChangeEvent<FieldElement>) => void;
}

/** The text area grows with its content up to this many lines, then scrolls. */
export const AREA_MAX_LINES = 6;

function useGrowingArea(enabled: boolean, value: unknown) {
  const ref = useRef<HTMLTextAreaElement | null>(null);
  const fit = useCallback(() => {
    const el = ref.current;
    if (!enabled || !el) return;
    const style = getComputedStyle(el);
    const line = parseFloat(style.lineHeight) || parseFloat(style.fontSize) * 1.5 || 20;
    const frame =
      parseFloat(style.paddingTop) + parseFloat(style.paddingBottom) +
      parseFloat(style.borderTopWidth) + parseFloat(style.borderBottomWidth) || 0;
    const max = line * AREA_MAX_LINES + frame;
    el.style.height = "auto";
    const wanted = el.scrollHeight + (parseFloat(style.borderTopWidth) + parseFloat(style.borderBottomWidth) || 0);
    el.style.height = `${Math.min(wanted, max)}px`;
    el.style.overflowY = wanted > max ? "auto" : "hidden";
  }, [enabled]);
  useLayoutEffect(fit, [fit, value]);
  return { ref, fit };
}

export const TextField = forwardRef<FieldElement, TextFieldProps>(function TextField(
  {
    label,
    isArea,
    isError,
    helperText,
    helperTextProps,
    leftElement,
    rightElement,
    controlProps,
    inputContainerProps,
    inputGroupProps,
    variant = "outline",
    borderRadius = "sm",
    width,
    type,
    required,
    onChange,
    onBlur,
    value,
    ...rest
  },
  ref,
) {
  const [showPassword, setShowPassword] = useState(false);
  const [emptyRequired, setEmptyRequired] = useState(false);
  const error = !!isError || emptyRequired;
  const area = useGrowingArea(!!isArea, value);

  const setRefs = (el: FieldElement | null) => {
    area.ref.current = isArea ? el : null;
    setRef(ref, el);
  };

  const shared = {
    ...rest,
    ref: setRefs,
    value,
    required,
    variant,
    borderRadius,
    bg: variant === "subtle" ? "transparent" : "var(--chakra-colors-bg-panel)",
    borderColor: error ? "danger.500" : undefined,
    onChange: (event: ChangeEvent<FieldElement>) => {
      setEmptyRequired(false);
      area.fit();
      onChange?.(event);
    },
    onBlur: (event: React.FocusEvent<FieldElement>) => {
      if (required && event.currentTarget.value === "") setEmptyRequired(true);
      onBlur?.(event as React.FocusEvent<HTMLInputElement>);
    },
  };

  let input: ReactNode;
  if (isArea) {
    input = <Textarea rows={1} resize="none" {...(shared as object)} />;
  } else if (type === "password") {
    input = (
      <InputGroup
        endElement={
          <IconButton
            size="sm"
            tabIndex={-1}
            aria-label={showPassword ? "Hide password" : "Show password"}
            icon={showPassword ? <EyeIcon /> : <EyeSlashIcon />}
            onClick={() => setShowPassword((shown) => !shown)}
          />
        }
      >
        <Input {...(shared as object)} type={showPassword ? "text" : "password"} />
      </InputGroup>
    );
  } else {
    input = <Input {...(shared as object)} type={type} />;
  }

  return (
    <Field.Root position="relative" alignItems="stretch" width={width} invalid={error} {...controlProps}>
      <InputContainer label={label} isError={error} required={required} {...inputContainerProps}>
        <InputGroup startElement={leftElement} endElement={rightElement} {...inputGroupProps}>
          {input as never}
        </InputGroup>
      </InputContainer>
      {helperText !== undefined && (
        <Field.HelperText
          textStyle="bodyXSmall"
          position="absolute"
          top="100%"
          mt="0.25rem"
          opacity={0.6}
          color={error ? "danger.500" : undefined}
          {...helperTextProps}
        >
          {helperText}
          {"\u00a0"}
        </Field.HelperText>
      )}
    </Field.Root>
  );
});
