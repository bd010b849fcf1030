import { useState } from "react";
import { Box, Flex, Text } from "../../components/base";
import { DragList } from "../../components/form/DragList";

export const title = "Sortable list";

export default function FormDragList() {
  const [names, setNames] = useState([
    { id: "a", name: "Ann Example" },
    { id: "b", name: "Ben Sample" },
    { id: "c", name: "Cora Test" },
  ]);
  const [clicks, setClicks] = useState<string[]>([]);
  return (
    <Flex direction="column" gap="2" maxW="320px">
      <DragList
        items={names}
        onChange={setNames}
        containerProps={{ gap: "2", "data-testid": "drag-list" } as object}
        renderItem={(item, dragging) => (
          <Box
            data-testid={dragging ? "drag-overlay-row" : `row-${item.id}`}
            p="3"
            borderRadius="md"
            bg={dragging ? "primary.500" : "gray.700"}
            boxShadow={dragging ? "lg" : undefined}
            onClick={() => setClicks((c) => [...c, item.id])}
          >
            {item.name}
          </Box>
        )}
      />
      <Text fontSize="sm">
        Order: <span data-testid="drag-order">{names.map((n) => n.id).join(",")}</span> · Clicks:{" "}
        <span data-testid="drag-clicks">{clicks.join(",")}</span>
      </Text>
    </Flex>
  );
}
