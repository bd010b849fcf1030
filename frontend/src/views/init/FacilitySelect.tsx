// The facility picker with its "Refresh" button; read-only offline.
import { Box, Flex, IconButton } from "@/components/base";
import { ArrowPathRoundedSquareIcon } from "@/components/icons";
import { Menu } from "@/components/form/Menu";
import { useFacilities } from "@/utils/cloud";
import { useVeltranoConfig } from "@/src/components/providers/VeltranoConfigProvider";
import { useCloudOnline, useLoading } from "@/src/components/providers/LoadingProvider";
import { OfflineInput } from "./OfflineInput";
import { pickerMenuProps } from "./menuStyle";
import { facilityPlaceholder, pickerOptions } from "./pickers";

export function FacilitySelect() {
  const online = useCloudOnline();
  const { workspace, facility, updateFacility } = useVeltranoConfig();
  const { facilities, refetch } = useFacilities(workspace?.id);
  const { status } = useLoading();

  if (!online && facility) return <OfflineInput label="Facility" text={facility.title} />;
  return (
    <Flex gap="8px" align="flex-end">
      <Box flex={1} minW={0}>
        <Menu
          {...pickerMenuProps}
          width="100%"
          label="Facility"
          placeholder={facilityPlaceholder(facilities)}
          options={pickerOptions(facilities, facility, "Draft")}
          value={facility?.id}
          disabled={!facilities || facilities.length === 0}
          onChange={(id) => updateFacility(String(id))}
        />
      </Box>
      <IconButton
        variant="solid"
        size="md"
        aria-label="Refresh"
        icon={<ArrowPathRoundedSquareIcon />}
        disabled={status !== "done" || !facilities}
        onClick={() => void refetch()}
      />
    </Flex>
  );
}
