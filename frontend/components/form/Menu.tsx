// A drop-down picker: a button showing the choice, over a list of items, groups and dividers.
import { Box, Flex, Menu as LibMenu } from "@chakra-ui/react";
import { forwardRef, isValidElement, useRef, useState, type ReactNode } from "react";
import {
  Button,
  CheckIcon,
  ChevronDownIcon,
  IconButton,
  Portal,
  Text,
  forceDark,
  forceLight,
  type ButtonProps,
  type PortalProps,
} from "../overlays/foundation";
import { CheckBox } from "./CheckBox";
import { createOncePerPress } from "./oncePerPress";
import { toPortalProps } from "../overlays/portalProps";
import { contentTakesTapsWhileOpen, positionerTakesNoTaps } from "../overlays/closedContent";
import {
  getMenuChoice,
  getMenuTriggerLabel,
  isMenuItem,
  isMenuValueSelected,
  type MenuItemOption,
  type MenuOption,
  type MenuValue,
} from "./menuLabel";

export type { MenuOption, MenuValue, MenuItemOption };

export interface MenuProps extends Omit<ButtonProps, "value" | "onChange"> {
  options: MenuOption[];
  value?: MenuValue | MenuValue[] | null;
  onChange?: (value: MenuValue | MenuValue[]) => void;
  isMulti?: boolean;
  label?: ReactNode;
  placeholder?: ReactNode;
  buttonLabel?: ReactNode | false;
  hideCheckbox?: boolean;
  colorMode?: "light" | "dark";
  portal?: boolean | PortalProps;
  menuProps?: Partial<LibMenu.RootProps>;
  contentProps?: LibMenu.ContentProps;
  onClose?: () => void;
  /** Called when the menu closes without a choice made since it opened. */
  onCancel?: () => void;
}

export const Menu = forwardRef<HTMLButtonElement, MenuProps>(function Menu(
  {
    options,
    value,
    onChange,
    isMulti = false,
    label,
    placeholder = "Select...",
    buttonLabel,
    hideCheckbox,
    colorMode,
    portal,
    menuProps,
    contentProps,
    onClose,
    onCancel,
    ...buttonProps
  },
  ref,
) {
  const [open, setOpen] = useState(false);
  const chosen = useRef(false);
  const triggerLabel = getMenuTriggerLabel({ options, value, isMulti, buttonLabel, placeholder });
  const isIconTrigger = buttonProps.as === IconButton;
  const portalProps = toPortalProps(portal);
  const modeProps = colorMode === "light" ? forceLight : colorMode === "dark" ? forceDark : undefined;

  const [oncePerPress] = useState(createOncePerPress<MenuItemOption>);
  const chooseOnce = (item: MenuItemOption) => oncePerPress(item, choose);

  const choose = (item: MenuItemOption) => {
    if (!onChange) return;
    chosen.current = true;
    onChange(getMenuChoice(value, item.value, isMulti));
  };

  // Rows are keyed by position; the menu reports the chosen row's key.
  const rows = new Map<string, MenuItemOption>();
  const itemRow = (item: MenuItemOption, key: string) => {
    rows.set(key, item);
    const { type: _type, value: itemValue, label: itemLabel, icon, ...itemProps } = item;
    const selected = isMenuValueSelected(value, itemValue, isMulti);
    return (
      <LibMenu.Item
        key={key}
        value={key}
        cursor={onChange ? "pointer" : undefined}
        py="0.5rem"
        pl="0.75rem"
        gap="0.5rem"
        alignItems="center"
        data-selected={selected || undefined}
        onClick={() => chooseOnce(item)}
        {...(itemProps as object)}
      >
        {hideCheckbox ? null : isMulti ? (
          <CheckBox size="sm" checked={selected} onChange={() => chooseOnce(item)} />
        ) : (
          <CheckIcon size="sm" flexShrink={0} visibility={selected ? "visible" : "hidden"} />
        )}
        {icon}
        {isValidElement(itemLabel) ? (
          itemLabel
        ) : (
          <Text textStyle="bodySmall" fontWeight="normal">
            {itemLabel ?? String(itemValue)}
          </Text>
        )}
      </LibMenu.Item>
    );
  };

  const entries = options.map((option, index) => {
    if (isMenuItem(option)) return itemRow(option, `item-${index}`);
    if (option.type === "divider") return <LibMenu.Separator key={`divider-${index}`} />;
    if (option.type === "custom") return <Box key={`custom-${index}`}>{option.label}</Box>;
    const { type: _type, title, options: items, ...groupProps } = option;
    return (
      <LibMenu.ItemGroup key={`group-${index}`} {...(groupProps as object)}>
        {title && <LibMenu.ItemGroupLabel>{title}</LibMenu.ItemGroupLabel>}
        {items.map((item, at) => itemRow(item, `item-${index}-${at}`))}
      </LibMenu.ItemGroup>
    );
  });

  const list = (
    <LibMenu.Positioner {...positionerTakesNoTaps}>
      <LibMenu.Content maxH="400px" overflowY="auto" {...contentTakesTapsWhileOpen} {...contentProps}>
        {entries}
      </LibMenu.Content>
    </LibMenu.Positioner>
  );

  return (
    <Flex direction="column" gap="0.5rem">
      {isValidElement(label) ? (
        label
      ) : label !== undefined && label !== null && label !== "" ? (
        <Text textStyle="bodySmall" opacity={0.7}>
          {label}
        </Text>
      ) : null}
      <LibMenu.Root
        positioning={{ placement: "bottom" }}
        closeOnSelect={!isMulti}
        {...menuProps}
        onSelect={(details) => {
          menuProps?.onSelect?.(details);
          const item = rows.get(details.value);
          if (item) chooseOnce(item);
        }}
        onOpenChange={(details) => {
          menuProps?.onOpenChange?.(details);
          setOpen(details.open);
          if (details.open) {
            chosen.current = false;
          } else {
            if (!chosen.current) onCancel?.();
            onClose?.();
          }
        }}
      >
        <LibMenu.Trigger asChild>
          <Button
            ref={ref}
            variant="outline"
            borderRadius="sm"
            overflow="hidden"
            justify="space-between"
            rightIcon={
              isIconTrigger ? undefined : (
                <ChevronDownIcon
                  data-menu-chevron
                  fontSize="sm"
                  transform={open ? "rotateX(180deg)" : undefined}
                  transition="all 200ms ease"
                />
              )
            }
            {...buttonProps}
          >
            {triggerLabel === undefined || triggerLabel === null ? undefined : isValidElement(triggerLabel) ? (
              triggerLabel
            ) : (
              <Text truncate textStyle="bodySmall" fontWeight="medium" textAlign="left" flex={1} minW={0}>
                {triggerLabel}
              </Text>
            )}
          </Button>
        </LibMenu.Trigger>
        <Portal {...portalProps}>{modeProps ? <Box {...modeProps}>{list}</Box> : list}</Portal>
      </LibMenu.Root>
    </Flex>
  );
});
