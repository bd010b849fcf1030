import { useState } from "react";
import { Box, Button, Flex, Text } from "../../components/base";
import { Dialog } from "../../components/overlays/Dialog";
import { Drawer } from "../../components/overlays/Drawer";
import { Popover } from "../../components/overlays/Popover";
import { AlertProvider, useAlert } from "../../components/providers/AlertProvider";

export const title = "Overlays: dialog, drawer, popover, alerts";

// A tappable row that opens a dialog, as a layout tile does: the dialog's taps must not reach it.
function TappableRow() {
  const [open, setOpen] = useState(false);
  const [taps, setTaps] = useState(0);
  return (
    <Box
      data-testid="tappable-row"
      p="4"
      borderWidth="1px"
      borderRadius="md"
      cursor="pointer"
      onClick={() => {
        setTaps((n) => n + 1);
        setOpen(true);
      }}
    >
      <Text>
        Row taps: <span data-testid="row-taps">{taps}</span>
      </Text>
      <Dialog open={open} placement="center" title="About" onClose={() => setOpen(false)} footer={<Button palette="primary" onClick={() => setOpen(false)}>Done</Button>}>
        <Box p="6" data-testid="row-dialog-body">
          Version 1.4.1. Tapping here, or outside, never taps the row.
        </Box>
      </Dialog>
    </Box>
  );
}

function TallDialog() {
  return (
    <Dialog
      placement="center"
      title="Long text"
      contentProps={{ "data-testid": "tall-dialog" } as object}
      trigger={<Button variant="outline">Open a tall dialog</Button>}
    >
      <Box p="6">
        {Array.from({ length: 80 }, (_, i) => (
          <Text key={i}>Line {i + 1} of a text too long for the window.</Text>
        ))}
      </Box>
    </Dialog>
  );
}

function DrawerDemo() {
  const [open, setOpen] = useState(false);
  return (
    <>
      <Button variant="outline" onClick={() => setOpen(true)}>
        Open drawer
      </Button>
      <Drawer
        open={open}
        onOpenChange={(d) => setOpen(d.open)}
        header="Visitors"
        footer={<Button onClick={() => setOpen(false)}>Close</Button>}
      >
        {Array.from({ length: 6 }, (_, i) => (
          <Text key={i}>Visitor {i + 1}</Text>
        ))}
      </Drawer>
    </>
  );
}

function AlertButtons() {
  const { alert, confirm, prompt } = useAlert();
  const [answer, setAnswer] = useState("none yet");
  const show = (value: unknown) => setAnswer(JSON.stringify(value) ?? "undefined");
  return (
    <Flex gap="2" align="center" wrap="wrap">
      <Button variant="outline" onClick={async () => show(await alert("Saved."))}>Alert</Button>
      <Button variant="outline" onClick={async () => show(await confirm("Remove this visitor?"))}>Confirm</Button>
      <Button variant="outline" onClick={async () => show(await prompt("Visitor name", { defaultValue: "Ann" }))}>Prompt</Button>
      <Text>
        Answer: <span data-testid="alert-answer">{answer}</span>
      </Text>
    </Flex>
  );
}

export default function OverlaysDialogs() {
  return (
    <AlertProvider>
      <Flex direction="column" gap="4" maxW="640px">
        <TappableRow />
        <Flex gap="2" wrap="wrap">
          <TallDialog />
          <DrawerDemo />
          <Popover header="Feedback" showArrow trigger={<Button variant="outline">Open popover</Button>}>
            <Box p="4">Scan the code to tell us more.</Box>
          </Popover>
        </Flex>
        <AlertButtons />
      </Flex>
    </AlertProvider>
  );
}
