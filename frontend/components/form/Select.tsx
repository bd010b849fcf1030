// A select box over a list of text options.
import { Select as LibSelect, createListCollection } from "@chakra-ui/react";
import { useMemo, type ReactNode, type Ref } from "react";
import { Portal, Text, type PortalProps } from "../overlays/foundation";
import { toPortalProps } from "../overlays/portalProps";
import { contentTakesTapsWhileOpen, positionerTakesNoTaps } from "../overlays/closedContent";

export type SelectOption = { value: string; label: ReactNode };

export interface SelectProps
  extends Omit<LibSelect.RootProps<SelectOption>, "collection" | "value" | "onChange" | "multiple"> {
  options: SelectOption[];
  value?: string | string[] | null;
  multiple?: boolean;
  onChange?: (value: string | string[]) => void;
  label?: ReactNode;
  placeholder?: string;
  fullWidth?: boolean;
  portal?: boolean | PortalProps;
  _ref?: Ref<HTMLDivElement>;
}

export function Select({
  options,
  value,
  multiple = false,
  onChange,
  label,
  placeholder = "Select option",
  fullWidth,
  portal,
  _ref,
  onValueChange,
  ...rest
}: SelectProps) {
  const collection = useMemo(
    () =>
      createListCollection({
        items: options,
        itemToString: (item) => (typeof item.label === "string" ? item.label : item.value),
        itemToValue: (item) => item.value,
      }),
    [options],
  );
  const listValue = multiple ? (Array.isArray(value) ? value : []) : value === undefined || value === null ? [] : [value as string];
  const portalProps = toPortalProps(portal);

  return (
    <LibSelect.Root
      ref={_ref}
      collection={collection}
      multiple={multiple}
      value={listValue}
      width={fullWidth ? "100%" : "250px"}
      onValueChange={(details) => {
        onValueChange?.(details);
        onChange?.(multiple ? details.value : details.value[0]);
      }}
      {...rest}
    >
      <LibSelect.HiddenSelect />
      {label !== undefined && label !== null && (
        <LibSelect.Label>{typeof label === "string" ? <Text textStyle="bodySmall">{label}</Text> : label}</LibSelect.Label>
      )}
      <LibSelect.Control>
        <LibSelect.Trigger>
          <LibSelect.ValueText placeholder={placeholder} />
        </LibSelect.Trigger>
        <LibSelect.IndicatorGroup>
          <LibSelect.Indicator />
        </LibSelect.IndicatorGroup>
      </LibSelect.Control>
      <Portal {...portalProps}>
        <LibSelect.Positioner {...positionerTakesNoTaps}>
          <LibSelect.Content {...contentTakesTapsWhileOpen}>
            {options.map((option) => (
              <LibSelect.Item item={option} key={option.value}>
                {option.label}
                <LibSelect.ItemIndicator />
              </LibSelect.Item>
            ))}
          </LibSelect.Content>
        </LibSelect.Positioner>
      </Portal>
    </LibSelect.Root>
  );
}
