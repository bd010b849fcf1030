import { forwardRef, type ComponentType } from "react";
import { Button, type ButtonProps } from "./kit";
import { useScale } from "@/src/components/providers/DimensionsProvider";
import { useScaleProps, type ScaleProps } from "./useScaleProps";

type IconComponent = ComponentType<{ height?: number; width?: number }>;

export type SButtonProps = ScaleProps<ButtonProps> & { LeftIcon?: IconComponent; RightIcon?: IconComponent };

/** A kit button sized in design units (radius 13, font 16, height 40, inline padding 15 by default). */
export const SButton = forwardRef<HTMLButtonElement, SButtonProps>(function SButton(
  { borderRadius = 13, fontSize = 16, h = 40, px = 15, LeftIcon, RightIcon, children, ...props },
  ref,
) {
  const scale = useScale();
  const { styleProps, rest } = useScaleProps({ borderRadius, fontSize, h, px, ...props });
  const icon = fontSize * scale;
  return (
    <Button
      ref={ref}
      leftIcon={LeftIcon && <LeftIcon height={icon} width={icon} />}
      rightIcon={RightIcon && <RightIcon height={icon} width={icon} />}
      {...styleProps}
      paddingInline={styleProps.px}
      {...rest}
    >
      {children}
    </Button>
  );
});
