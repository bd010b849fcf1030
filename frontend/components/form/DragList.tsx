// A list whose rows are reordered by dragging them (mouse, touch or keyboard).
import {
  DndContext,
  DragOverlay,
  KeyboardSensor,
  MouseSensor,
  TouchSensor,
  closestCenter,
  useSensor,
  useSensors,
  type DndContextProps,
  type DragEndEvent,
  type DragStartEvent,
} from "@dnd-kit/core";
import { SortableContext, useSortable, verticalListSortingStrategy, type SortableContextProps } from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import { Box, Flex, type FlexProps } from "@chakra-ui/react";
import { useState, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { getDroppedOrder } from "./dragOrder";

export type DragListItem = { id: string };

/** How far the pointer must move before a press becomes a drag; a shorter move stays a click. */
export const DRAG_ACTIVATION_PX = 5;

export interface DragListProps<T extends DragListItem> extends Omit<DndContextProps, "children" | "onDragStart" | "onDragEnd"> {
  items: T[];
  onChange?: (items: T[]) => void;
  renderItem: (item: T, dragging: boolean, index: number) => ReactNode;
  disabled?: boolean;
  containerProps?: FlexProps;
  sortProps?: Partial<Omit<SortableContextProps, "children">>;
  onDragStart?: (event: DragStartEvent) => void;
  onDragEnd?: (event: DragEndEvent) => void;
}

function SortableRow({ id, children }: { id: string; children: ReactNode }) {
  const { attributes, listeners, setNodeRef, transform, transition, isDragging, isSorting } = useSortable({ id });
  return (
    <Box
      ref={setNodeRef}
      data-drag-row={id}
      style={{
        transform: CSS.Transform.toString(transform),
        transition: isSorting ? transition : undefined,
        visibility: isDragging ? "hidden" : undefined,
      }}
      {...attributes}
      {...listeners}
    >
      {children}
    </Box>
  );
}

export function DragList<T extends DragListItem>({
  items,
  onChange,
  renderItem,
  disabled,
  containerProps,
  sortProps,
  onDragStart,
  onDragEnd,
  onDragCancel,
  ...contextProps
}: DragListProps<T>) {
  const [activeId, setActiveId] = useState<string | null>(null);
  const sensors = useSensors(
    useSensor(MouseSensor, { activationConstraint: { distance: DRAG_ACTIVATION_PX } }),
    useSensor(TouchSensor, { activationConstraint: { distance: DRAG_ACTIVATION_PX } }),
    useSensor(KeyboardSensor),
  );
  const activeIndex = activeId === null ? -1 : items.findIndex((item) => item.id === activeId);

  return (
    <DndContext
      sensors={sensors}
      collisionDetection={closestCenter}
      {...contextProps}
      onDragStart={(event) => {
        onDragStart?.(event);
        setActiveId(String(event.active.id));
      }}
      onDragEnd={(event) => {
        onDragEnd?.(event);
        setActiveId(null);
        const next = getDroppedOrder(items, String(event.active.id), event.over ? String(event.over.id) : null);
        if (next) onChange?.(next);
      }}
      onDragCancel={(event) => {
        onDragCancel?.(event);
        setActiveId(null);
      }}
    >
      <SortableContext items={items.map((item) => item.id)} strategy={verticalListSortingStrategy} disabled={disabled} {...sortProps}>
        <Flex direction="column" {...containerProps}>
          {items.map((item, index) => (
            <SortableRow key={item.id} id={item.id}>
              {renderItem(item, false, index)}
            </SortableRow>
          ))}
        </Flex>
      </SortableContext>
      {typeof document !== "undefined" &&
        createPortal(
          <DragOverlay zIndex={2000}>{activeIndex >= 0 ? renderItem(items[activeIndex], true, activeIndex) : null}</DragOverlay>,
          document.body,
        )}
    </DndContext>
  );
}
