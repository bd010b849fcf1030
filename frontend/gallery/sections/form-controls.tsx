import { useState } from "react";
import { Box, Flex, Text } from "../../components/base";
import { CheckBox, type CheckedState } from "../../components/form/CheckBox";
import { Collapsible } from "../../components/form/Collapsible";
import { DebouncedTextField } from "../../components/form/DebouncedTextField";
import { DeleteConfirmButton } from "../../components/form/DeleteConfirmButton";
import { Menu, type MenuValue } from "../../components/form/Menu";
import { RadioGroup } from "../../components/form/RadioGroup";
import { Select } from "../../components/form/Select";
import { TextField } from "../../components/form/TextField";
import { ToggleButton } from "../../components/form/ToggleButton";

export const title = "Form controls";

const workspaces = [
  { value: 0, label: "Head office" },
  { value: 1, label: "Harbour site" },
  { type: "divider" as const },
  { type: "group" as const, title: "Archived", options: [{ value: 2, label: "Old depot" }] },
];

export default function FormControls() {
  const [workspace, setWorkspace] = useState<MenuValue | MenuValue[]>(0);
  const [sites, setSites] = useState<MenuValue | MenuValue[]>([1]);
  const [source, setSource] = useState("facility");
  const [answer, setAnswer] = useState<string | string[]>("");
  const [all, setAll] = useState<CheckedState>(false);
  const [header, setHeader] = useState("Welcome");
  const [radio, setRadio] = useState("daily");
  return (
    <Flex direction="column" gap="5" maxW="420px">
      <Menu label="Workspace" options={workspaces} value={workspace} onChange={setWorkspace} width="100%" />
      <Menu label="Sites" isMulti options={workspaces} value={sites} onChange={setSites} width="100%" />
      <ToggleButton label="Source" options={["facility", "standalone"]} value={source} onChange={setSource} />
      <TextField label="Greeting header" required helperText="Shown above the names" placeholder="Header" />
      <TextField label="Password" type="password" placeholder="Password" />
      <TextField label="Visitor names" isArea placeholder="One name per line" />
      <DebouncedTextField label="Header (saved as you type)" value={header} showStatus onChange={(t) => setTimeout(() => setHeader(t), 400)} />
      <Select placeholder="Select an item" options={[{ value: "a", label: "Morning" }, { value: "b", label: "Afternoon" }]} value={answer as string} onChange={setAnswer} />
      <CheckBox checked={all} onChange={setAll}>
        Select all
      </CheckBox>
      <RadioGroup options={[{ value: "daily" }, { value: "weekly-report" }]} value={radio} onChange={setRadio} />
      <Collapsible label="More settings">
        <Box py="2">
          <Text>Hidden until opened.</Text>
        </Box>
      </Collapsible>
      <Flex gap="2">
        <DeleteConfirmButton onDelete={() => {}} />
        <DeleteConfirmButton variant="solid" buttonLabel="Remove site" onDelete={() => {}} />
      </Flex>
    </Flex>
  );
}
