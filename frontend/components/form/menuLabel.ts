// The rules behind a Menu: which entries are items, what its trigger shows and what a
// choice reports.
import type { ReactNode } from "react";

export type MenuValue = string | number;

export type MenuItemOption = {
  type?: "item";
  value: MenuValue;
  label?: ReactNode;
  icon?: ReactNode;
  [prop: string]: unknown;
};
export type MenuDividerOption = { type: "divider" };
export type MenuGroupOption = {
  type: "group";
  title?: string;
  options: MenuItemOption[];
  [prop: string]: unknown;
};
export type MenuCustomOption = { type: "custom"; label: ReactNode };
export type MenuOption = MenuItemOption | MenuDividerOption | MenuGroupOption | MenuCustomOption;

export function isMenuItem(option: MenuOption): option is MenuItemOption {
  return option.type === undefined || option.type === "item";
}

/** The selectable items in option order, those inside groups included. */
export function getMenuItems(options: MenuOption[]): MenuItemOption[] {
  return options.flatMap((option) =>
    isMenuItem(option) ? [option] : option.type === "group" ? option.options : [],
  );
}

export function isMenuValueSelected(
  value: MenuValue | MenuValue[] | undefined | null,
  itemValue: MenuValue,
  isMulti: boolean,
): boolean {
  if (isMulti) return Array.isArray(value) && value.includes(itemValue);
  return value === itemValue;
}

/**
 * What the selection shows: in multiple mode "<n> Selected" once anything is chosen; in
 * single mode the matching item's label (or its value when it has none). The value 0 is a
 * real choice and is shown like any other.
 */
export function getMenuSelectionLabel(
  options: MenuOption[],
  value: MenuValue | MenuValue[] | undefined | null,
  isMulti: boolean,
): ReactNode | undefined {
  if (isMulti) {
    const count = Array.isArray(value) ? value.length : 0;
    return count > 0 ? `${count} Selected` : undefined;
  }
  if (value === undefined || value === null || value === "" || Array.isArray(value)) return undefined;
  const item = getMenuItems(options).find((entry) => entry.value === value);
  if (!item) return undefined;
  return item.label ?? String(item.value);
}

/** The trigger's label: none for `buttonLabel` false, else `buttonLabel`, the selection, or the placeholder. */
export function getMenuTriggerLabel(args: {
  options: MenuOption[];
  value: MenuValue | MenuValue[] | undefined | null;
  isMulti: boolean;
  buttonLabel?: ReactNode | false;
  placeholder: ReactNode;
}): ReactNode | undefined {
  if (args.buttonLabel === false) return undefined;
  if (args.buttonLabel !== undefined && args.buttonLabel !== null) return args.buttonLabel;
  return getMenuSelectionLabel(args.options, args.value, args.isMulti) ?? args.placeholder;
}

/**
 * What `onChange` receives when an item is chosen: its value in single mode; in multiple
 * mode a new list without it when it was in, with it appended when it was not.
 */
export function getMenuChoice(
  value: MenuValue | MenuValue[] | undefined | null,
  itemValue: MenuValue,
  isMulti: boolean,
): MenuValue | MenuValue[] {
  if (!isMulti) return itemValue;
  const list = Array.isArray(value) ? [...value] : [];
  const at = list.indexOf(itemValue);
  if (at >= 0) list.splice(at, 1);
  else list.push(itemValue);
  return list;
}
