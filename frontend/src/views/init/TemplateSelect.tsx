// The administrator's direct template picker; read-only offline.
import { Menu } from "@/components/form/Menu";
import { useTemplates } from "@/utils/cloud";
import { useVeltranoConfig } from "@/src/components/providers/VeltranoConfigProvider";
import { useCloudOnline } from "@/src/components/providers/LoadingProvider";
import { OfflineInput } from "./OfflineInput";
import { pickerMenuProps } from "./menuStyle";
import { pickerOptions } from "./pickers";

export function TemplateSelect() {
  const online = useCloudOnline();
  const { workspace, baseTemplate, templateDocs, updateTemplateId } = useVeltranoConfig();
  const { templates } = useTemplates(workspace?.id);

  if (!online && templateDocs) return <OfflineInput label="Template" text={templateDocs.template.title} />;
  return (
    <Menu
      {...pickerMenuProps}
      width="100%"
      label="Template"
      placeholder="Select Template"
      options={pickerOptions(templates, baseTemplate)}
      value={baseTemplate?.id ?? ""}
      disabled={!templates}
      onChange={(id) => updateTemplateId(String(id))}
    />
  );
}
