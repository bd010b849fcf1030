// The kit primitives the overlays and form controls build on, imported from one place.
import type { PropsWithChildren, ReactElement } from "react";
import { Portal as KitPortal, type PortalProps } from "../base/Portal";

export type { PortalProps };
// The kit portal takes children like the library's own.
export const Portal = KitPortal as (props: PropsWithChildren<PortalProps>) => ReactElement;
export { Button, IconButton, type ButtonProps, type IconButtonProps } from "../base/Button";
export { Tooltip, type TooltipProps } from "../base/Tooltip";
export { Text } from "../base/Text";
export { Icon } from "../base/Icon";
export { fromSize } from "../base/iconSize";
export { forceLight, forceDark } from "../theme/forceMode";
export { useColorMode } from "../providers/ColorModeProvider";
export {
  CheckIcon,
  ChevronDownIcon,
  ExclamationCircleIcon,
  EyeIcon,
  EyeSlashIcon,
  InformationCircleIcon,
  TrashIcon,
  XMarkIcon,
  type HeroIconProps,
} from "../icons";
export { isTouchDevice } from "@/utils/helpers";
export { useScrolling } from "@/utils/resizeObserverUtils";
export { useIntercomUtils } from "@/utils/intercomUtils";
