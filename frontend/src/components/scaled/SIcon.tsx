import type { ComponentType } from "react";
import {
  ArrowUpRightIcon, CalculatorIcon, ChatBubbleOvalLeftEllipsisIcon, ChevronLeftIcon, ChevronRightIcon, Cog6ToothIcon,
  DocumentIcon, EllipsisHorizontalCircleIcon, EyeIcon, GlobeAltIcon, InformationCircleIcon, LeaveIcon, PlayCircleIcon,
  PlusIcon, QrCodeIcon, XMarkIcon, type HeroIconProps,
} from "@/components/icons";
import { useScaleProps, type ScaleProps } from "./useScaleProps";

type Svg = ComponentType<HeroIconProps>;

export const sIcons = {
  "arrow-up-right": ArrowUpRightIcon,
  calculator: CalculatorIcon,
  chat: ChatBubbleOvalLeftEllipsisIcon,
  "chevron-left": ChevronLeftIcon,
  "chevron-right": ChevronRightIcon,
  close: XMarkIcon,
  cog6Tooth: Cog6ToothIcon,
  document: DocumentIcon,
  "ellipsis-horizontal-circle": EllipsisHorizontalCircleIcon,
  eye: EyeIcon,
  "globe-alt": GlobeAltIcon,
  info: InformationCircleIcon,
  leave: LeaveIcon,
  "play-circle": PlayCircleIcon,
  "plus-circle": PlusIcon,
  "qr-code": QrCodeIcon,
} satisfies Record<string, Svg>;

export type SIconValue = keyof typeof sIcons;

export type SIconProps = ScaleProps<HeroIconProps> & { value: SIconValue | (string & {}) };

/** An interface icon by name, sized by its font size in design units; an unknown name draws nothing. */
export function SIcon({ value, ...props }: SIconProps) {
  const { styleProps, rest } = useScaleProps(props);
  const Icon: Svg | undefined = Object.prototype.hasOwnProperty.call(sIcons, value) ? sIcons[value as SIconValue] : undefined;
  if (!Icon) return null;
  const { fontSize, ...sizes } = styleProps;
  return (
    <Icon
      type={value === "info" ? "outline" : "solid"}
      flexShrink={0}
      data-icon={value}
      {...(sizes as object)}
      {...(rest as object)}
      fontSize={fontSize}
    />
  );
}
