import type { ReactNode } from "react";
import { Flex, KitDialog, forceDark, type FlexProps, type KitDialogProps } from "./kit";
import { useScale } from "@/src/components/providers/DimensionsProvider";
import { useScaleProps, type ScaleProps } from "./useScaleProps";
import { px } from "./scaleProps";
import { SText } from "./SText";
import { SIcon } from "./SIcon";
import { useScaledTheme } from "./theme";

export type SDialogProps = Omit<ScaleProps<FlexProps>, "title" | "w"> &
  Omit<KitDialogProps, "children" | "contentProps"> & {
    title?: ReactNode;
    w?: number | string;
    contentProps?: Record<string, unknown>;
    children?: ReactNode;
  };

/** A centred dialog sized in design units, with an optional title bar below its content. */
export function SDialog({ title, w, contentProps, children, ...props }: SDialogProps) {
  const scale = useScale();
  const { color } = useScaledTheme();
  const { styleProps, rest } = useScaleProps(props);
  const { backdropProps, ...dialogProps } = rest as Omit<KitDialogProps, "children">;
  const onClose = props.onClose;
  return (
    <KitDialog
      placement="center"
      {...dialogProps}
      backdropProps={{ bg: "blackAlpha.300", backdropFilter: "blur(10px)", ...backdropProps }}
      bodyProps={{ display: "flex", p: 0 }}
      contentProps={{
        display: "flex",
        overflow: "hidden",
        bg: "#00000077",
        maxH: px(800, scale),
        maxW: px(1200, scale),
        w: typeof w === "number" ? px(w, scale) : (w ?? "auto"),
        ...contentProps,
      }}
    >
      <Flex direction="column" flex={1} minH={0} {...forceDark}>
        <Flex direction="column" overflow="auto" color="inherit" {...styleProps}>
          {children}
        </Flex>
        {title !== undefined && title !== null && (
          <Flex
            direction="row"
            bg={color.primary}
            color="black"
            p={px(20, scale)}
            alignItems="center"
            justifyContent="space-between"
            data-part="title-bar"
          >
            {typeof title === "string" ? <SText fontSize={25} fontWeight="bold">{title}</SText> : title}
            <SIcon value="close" fontSize={25} cursor="pointer" onClick={() => onClose?.()} aria-label="Close" role="button" />
          </Flex>
        )}
      </Flex>
    </KitDialog>
  );
}
