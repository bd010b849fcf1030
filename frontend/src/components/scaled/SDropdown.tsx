import { KitSelect, type KitSelectProps } from "./kit";
import { useScaleProps, type ScaleProps } from "./useScaleProps";

export type SDropdownProps = ScaleProps<KitSelectProps> & Pick<KitSelectProps, "options">;

/** The kit select with sizes in design units. */
export function SDropdown(props: SDropdownProps) {
  const { styleProps, rest } = useScaleProps(props);
  return (
    <KitSelect
      {...(rest as KitSelectProps)}
      {...styleProps}
      css={{ "& [data-part=trigger]": { fontSize: "inherit", minHeight: styleProps.h, height: styleProps.h } }}
    />
  );
}
