// The picker column: workspace, the administrator's source switch, facility or template, and the
// loading line under them.
import { useEffect, useRef } from "react";
import { Box, Flex, IconButton, type FlexProps } from "@/components/base";
import { ClipboardIcon } from "@/components/icons";
import { Menu } from "@/components/form/Menu";
import { ToggleButton } from "@/components/form/ToggleButton";
import { useWorkspaces } from "@/utils/cloud";
import { useCurrentUser } from "@/utils/auth";
import { useVeltranoConfig } from "@/src/components/providers/VeltranoConfigProvider";
import { useCloudOnline, useLoading } from "@/src/components/providers/LoadingProvider";
import { useSource, type TemplateSource } from "@/src/utils/preferences";
import { FileLoader } from "@/src/components/FileLoader";
import { FacilitySelect } from "./FacilitySelect";
import { TemplateSelect } from "./TemplateSelect";
import { OfflineInput } from "./OfflineInput";
import { pickerMenuProps } from "./menuStyle";
import { getAutoWorkspaceId, isWorkspaceReadOnly, pickerOptions } from "./pickers";

const sources: TemplateSource[] = ["facility", "standalone"];

function WorkspaceSelect() {
  const online = useCloudOnline();
  const { workspaces } = useWorkspaces("qyx");
  const { workspace, updateWorkspace } = useVeltranoConfig();

  // The only workspace becomes current by itself, once.
  const chosen = useRef<string | undefined>(undefined);
  const autoId = getAutoWorkspaceId(workspaces, workspace?.id);
  useEffect(() => {
    if (!autoId || chosen.current === autoId) return;
    chosen.current = autoId;
    updateWorkspace(autoId);
  }, [autoId, updateWorkspace]);

  if (isWorkspaceReadOnly(online, workspaces)) {
    return <OfflineInput label="Workspace" text={workspace ? workspace.title : "No Workspaces Available"} />;
  }
  return (
    <Menu
      {...pickerMenuProps}
      width="100%"
      label="Workspace"
      placeholder="Select Workspace"
      options={pickerOptions(workspaces, workspace, "Draft")}
      value={workspace?.id}
      disabled={!workspaces}
      menuProps={{ positioning: { placement: "bottom", sameWidth: true } }}
      onChange={(id) => updateWorkspace(String(id))}
    />
  );
}

export function ContentSelect(props: FlexProps) {
  const user = useCurrentUser();
  const [source, setSource] = useSource();
  const { copyLatestTemplate } = useLoading();
  const isAdmin = !!user?.isAdmin;
  // A stored "standalone" means nothing for anyone but an administrator.
  const standalone = isAdmin && source === "standalone";

  return (
    <Flex direction="column" gap="24px" minH={0} {...props}>
      <WorkspaceSelect />
      {isAdmin && (
        <ToggleButton
          label="Source"
          options={sources}
          value={source}
          onChange={(value) => setSource(value as TemplateSource)}
          alignSelf="flex-start"
        />
      )}
      {standalone ? (
        <Flex gap="4px" align="flex-end">
          <Box flex={1} minW={0}>
            <TemplateSelect />
          </Box>
          <IconButton
            aria-label="Copy Template"
            icon={<ClipboardIcon type="outline" />}
            disabled={!copyLatestTemplate}
            onClick={() => void copyLatestTemplate?.()}
          />
        </Flex>
      ) : (
        <FacilitySelect />
      )}
      <FileLoader flex={1} />
    </Flex>
  );
}
