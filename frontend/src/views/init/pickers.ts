// Rules of the workspace, facility and template pickers. No React here.
import type { MenuItemOption } from "@/components/form/menuLabel";

/** One menu item per record, labelled by its title ("Draft" for an empty one when asked). */
export function toMenuOptions(records: { id: string; title?: string }[] | undefined, untitled?: string): MenuItemOption[] {
  return (records ?? []).map((record) => ({ value: record.id, label: record.title || (untitled ?? "") }));
}

/**
 * A picker's entries: the list once it has come; until then the current choice alone, so that the
 * picker shows what is chosen while the list is on its way instead of its placeholder.
 */
export function pickerOptions(
  records: { id: string; title?: string }[] | undefined,
  current: { id: string; title?: string } | null | undefined,
  untitled?: string,
): MenuItemOption[] {
  return toMenuOptions(records ?? (current ? [current] : undefined), untitled);
}

/**
 * The workspace to make current by itself: the only one of the list, when none is current.
 * Otherwise the screen would be a dead end (the read-only row offers no choice).
 */
export function getAutoWorkspaceId(workspaces: { id: string }[] | undefined, currentId: string | undefined): string | undefined {
  return !currentId && workspaces?.length === 1 ? workspaces[0].id : undefined;
}

/** The workspace row is read-only offline (the menu needs the network) and when there is no choice. */
export const isWorkspaceReadOnly = (online: boolean, workspaces: unknown[] | undefined) =>
  !online || workspaces?.length === 1;

export const facilityPlaceholder = (facilities: unknown[] | undefined) =>
  facilities?.length === 0 ? "No Facilities Available" : "Select Facility";
