// One visitor name on the sortable list: tap the name to edit it on the keyboard, or remove it.
import { useRef, useState } from "react";
import { Flex, Icon, IconButton, Text } from "@/components/base";
import { Keyboard } from "./Keyboard";
import type { VisitorName } from "./visitorDraft";

export interface VisitorProps {
  name: VisitorName;
  /** This row is the one being dragged (drawn in the drag overlay). */
  dragging: boolean;
  onChange: (value: string) => void;
  onRemove: () => void;
}

export function Visitor({ name, dragging, onChange, onRemove }: VisitorProps) {
  const [open, setOpen] = useState(false);
  const [working, setWorking] = useState(name.value);
  const workingRef = useRef(working);
  const [nameElement, setNameElement] = useState<HTMLElement | null>(null);

  const edit = (text: string) => {
    workingRef.current = text;
    setWorking(text);
  };

  return (
    <Flex
      data-visitor-row={name.id}
      gap="8px"
      align="center"
      borderRadius="4px"
      overflow="hidden"
      cursor="grab"
      bg={dragging ? "#ffffff33" : "transparent"}
    >
      <Icon>drag_indicator</Icon>
      <Text
        ref={setNameElement}
        fontSize="md"
        truncate
        cursor="pointer"
        flex={1}
        minW={0}
        minH="24px"
        onClick={() => {
          edit(name.value);
          setOpen(true);
        }}
      >
        {name.value}
      </Text>
      <IconButton size="sm" aria-label="Remove name" icon={<Icon size="sm">close</Icon>} onClick={onRemove} />
      <Keyboard
        inputRef={nameElement}
        open={open}
        value={working}
        onChange={edit}
        onClose={() => {
          setOpen(false);
          // Untrimmed and possibly empty, as typed.
          onChange(workingRef.current);
        }}
      />
    </Flex>
  );
}
