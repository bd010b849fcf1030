import type { ComponentType, SVGProps } from "react";
import {
  ArrowRightStartOnRectangleIcon, ArrowUpRightIcon, CalculatorIcon, ChatBubbleOvalLeftEllipsisIcon, ChevronLeftIcon,
  ChevronRightIcon, Cog6ToothIcon, DocumentIcon, EllipsisHorizontalCircleIcon, EyeIcon, GlobeAltIcon, PlayCircleIcon,
  PlusIcon, QrCodeIcon, XMarkIcon,
} from "@heroicons/react/24/solid";
import { InformationCircleIcon } from "@heroicons/react/24/outline";
import { Box, type BoxProps } from "./kit";
import { useScaleProps, type ScaleProps } from "./useScaleProps";

type Svg = ComponentType<SVGProps<SVGSVGElement>>;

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
  leave: ArrowRightStartOnRectangleIcon,
  "play-circle": PlayCircleIcon,
  "plus-circle": PlusIcon,
  "qr-code": QrCodeIcon,
} satisfies Record<string, Svg>;

export type SIconValue = keyof typeof sIcons;

export type SIconProps = ScaleProps<BoxProps> & { value: SIconValue | (string & {}) };

/** An interface icon by name, sized by its font size in design units; an unknown name draws nothing. */
export function SIcon({ value, ...props }: SIconProps) {
  const { styleProps, rest } = useScaleProps(props);
  const Icon: Svg | undefined = Object.prototype.hasOwnProperty.call(sIcons, value) ? sIcons[value as SIconValue] : undefined;
  if (!Icon) return null;
  return (
    <Box as="span" display="inline-flex" flexShrink={0} data-icon={value} {...styleProps} {...rest}>
      <Icon width="1em" height="1em" aria-hidden />
    </Box>
  );
}
