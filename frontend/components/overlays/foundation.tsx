// The kit primitives the overlays and form controls build on, imported from one place.
// Interface icons are drawn here from the icon package until the kit's icon module exists.
import { Icon as LibIcon } from "@chakra-ui/react";
import { forwardRef, useEffect, useRef, useState, type PropsWithChildren, type ReactElement } from "react";
import { XMarkIcon as XMarkIconSolid, InformationCircleIcon as InformationCircleIconSolid, ExclamationCircleIcon as ExclamationCircleIconSolid, EyeIcon as EyeIconSolid, EyeSlashIcon as EyeSlashIconSolid, ChevronDownIcon as ChevronDownIconSolid, CheckIcon as CheckIconSolid, TrashIcon as TrashIconSolid } from "@heroicons/react/24/solid";
import { XMarkIcon as XMarkIconOutline, InformationCircleIcon as InformationCircleIconOutline, ExclamationCircleIcon as ExclamationCircleIconOutline, EyeIcon as EyeIconOutline, EyeSlashIcon as EyeSlashIconOutline, ChevronDownIcon as ChevronDownIconOutline, CheckIcon as CheckIconOutline, TrashIcon as TrashIconOutline } from "@heroicons/react/24/outline";
import { fromSize } from "../base/iconSize";

import { Portal as KitPortal, type PortalProps } from "../base/Portal";

export type { PortalProps };
export const Portal = KitPortal as (props: PropsWithChildren<PortalProps>) => ReactElement;
export { Button, IconButton, type ButtonProps, type IconButtonProps } from "../base/Button";
export { Tooltip, type TooltipProps } from "../base/Tooltip";
export { Text } from "../base/Text";
export { Icon } from "../base/Icon";
export { fromSize };
export { forceLight, forceDark } from "../theme/forceMode";
export { useTheme } from "../providers/ColorModeProvider";

export type HeroIconProps = React.ComponentProps<typeof LibIcon> & {
  size?: string | number;
  type?: "solid" | "outline";
};

type Drawing = typeof XMarkIconSolid;

function heroIcon(solid: Drawing, outline: Drawing) {
  return forwardRef<SVGSVGElement, HeroIconProps>(function HeroIcon({ size = "md", fontSize, type, ...rest }, ref) {
    const side = fromSize(fontSize ?? size) as string;
    return <LibIcon ref={ref} as={type === "outline" ? outline : solid} w={side} h={side} {...rest} />;
  });
}

export const XMarkIcon = heroIcon(XMarkIconSolid, XMarkIconOutline);
export const InformationCircleIcon = heroIcon(InformationCircleIconSolid, InformationCircleIconOutline);
export const ExclamationCircleIcon = heroIcon(ExclamationCircleIconSolid, ExclamationCircleIconOutline);
export const EyeIcon = heroIcon(EyeIconSolid, EyeIconOutline);
export const EyeSlashIcon = heroIcon(EyeSlashIconSolid, EyeSlashIconOutline);
export const ChevronDownIcon = heroIcon(ChevronDownIconSolid, ChevronDownIconOutline);
export const CheckIcon = heroIcon(CheckIconSolid, CheckIconOutline);
export const TrashIcon = heroIcon(TrashIconSolid, TrashIconOutline);

/** True on a device with touch input; read anew at every call. */
export function isTouchDevice(): boolean {
  return "ontouchstart" in window || navigator.maxTouchPoints > 0;
}

/** Whether the content box is taller than its container (both measured as they resize). */
export function useScrolling<O extends HTMLElement = HTMLDivElement, C extends HTMLElement = HTMLDivElement>() {
  const overflowRef = useRef<O | null>(null);
  const contentRef = useRef<C | null>(null);
  const [scrolling, setScrolling] = useState(false);
  useEffect(() => {
    const outer = overflowRef.current;
    const inner = contentRef.current;
    if (!outer || !inner || typeof ResizeObserver === "undefined") return;
    const measure = () => setScrolling(inner.offsetHeight > outer.clientHeight);
    const observer = new ResizeObserver(measure);
    observer.observe(outer);
    observer.observe(inner);
    measure();
    return () => observer.disconnect();
  });
  return { overflowRef, contentRef, scrolling };
}

/** A component's wish that the page's chat widget be hidden while it is shown. */
export function useIntercomUtils(_hide = false): void {}
