// A checkbox whose clicks stay inside it, so it can sit in a clickable row.
import { Checkbox } from "@chakra-ui/react";
import { forwardRef } from "react";

export type CheckedState = boolean | "indeterminate";

export interface CheckBoxProps extends Omit<Checkbox.RootProps, "onChange" | "checked"> {
  checked?: CheckedState;
  labelProps?: Checkbox.LabelProps;
  onChange?: (checked: CheckedState) => void;
}

export const CheckBox = forwardRef<HTMLLabelElement, CheckBoxProps>(function CheckBox(
  { children, labelProps, onChange, onCheckedChange, onClick, ...rest },
  ref,
) {
  return (
    <Checkbox.Root
      ref={ref}
      colorPalette="black"
      cursor="pointer"
      onClick={(event) => {
        event.stopPropagation();
        onClick?.(event);
      }}
      onCheckedChange={(details) => {
        onCheckedChange?.(details);
        onChange?.(details.checked);
      }}
      {...rest}
    >
      <Checkbox.HiddenInput />
      <Checkbox.Control cursor="pointer" />
      {children !== undefined && children !== null && <Checkbox.Label {...labelProps}>{children}</Checkbox.Label>}
    </Checkbox.Root>
  );
});
