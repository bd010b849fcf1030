// The order a DragList reports after a drop.

/**
 * The list after the entry `activeId` is dropped on the entry `overId`: the dragged entry
 * takes the index of the target and the entries between shift by one. `null` when nothing
 * changes (dropped on itself, outside the list, or an id that is not in the list).
 */
export function getDroppedOrder<T extends { id: string }>(
  items: T[],
  activeId: string,
  overId: string | null | undefined,
): T[] | null {
  if (overId === null || overId === undefined || overId === activeId) return null;
  const from = items.findIndex((item) => item.id === activeId);
  const to = items.findIndex((item) => item.id === overId);
  if (from < 0 || to < 0) return null;
  const next = [...items];
  const [moved] = next.splice(from, 1);
  next.splice(to, 0, moved);
  return next;
}
