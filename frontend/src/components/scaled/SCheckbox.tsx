import { KitCheckBox, type KitCheckBoxProps } from "./kit";
import { useScale } from "@/src/components/providers/DimensionsProvider";
import { useScaleProps, type ScaleProps } from "./useScaleProps";
import { px } from "./scaleProps";
import { useScaledTheme } from "./theme";

export type SCheckboxProps = ScaleProps<KitCheckBoxProps>;

/** A checkbox whose square and label are sized in design units (20 by default). */
export function SCheckbox({ fontSize = 20, ...props }: SCheckboxProps) {
  const scale = useScale();
  const { color } = useScaledTheme();
  const { styleProps, rest } = useScaleProps({ fontSize, ...props });
  const box = px(fontSize, scale);
  return (
    <KitCheckBox
      gap={px(10, scale)}
      flexShrink={0}
      {...styleProps}
      css={{
        "& [data-part=control]": {
          width: box,
          height: box,
          minWidth: box,
          flexShrink: 0,
          borderWidth: px(2, scale),
          borderRadius: px(5, scale),
          color: color.black,
        },
        "& [data-part=control][data-state=checked], & [data-part=control][data-state=indeterminate]": {
          background: color.primary,
          borderColor: color.primary,
          color: color.black,
        },
        "& [data-part=control] svg, & [data-part=indicator]": { width: px(0.7 * fontSize, scale), height: px(0.7 * fontSize, scale) },
        "& [data-part=label]": { fontSize: box },
      }}
      {...rest}
    />
  );
}
