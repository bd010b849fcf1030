import { Tooltip as LibTooltip } from "@chakra-ui/react";
import { forwardRef, type ReactNode } from "react";
import { forceLight } from "../theme/forceMode";
import { Portal, type PortalProps } from "./Portal";

type RootProps = React.ComponentProps<typeof LibTooltip.Root>;

export interface TooltipProps extends Omit<RootProps, "children"> {
  children?: ReactNode;
  content: ReactNode;
  contentProps?: LibTooltip.ContentProps;
  hideArrow?: boolean;
  portal?: boolean | PortalProps;
  onHoverChange?: (open: boolean) => void;
}

export const tooltipContentStyle = {
  ...forceLight,
  bg: "white",
  border: "1px solid rgba(0, 0, 0, 0.1)",
  borderRadius: "md",
  boxShadow: "0px 4px 10px 0px rgba(0, 0, 0, 0.10)",
  py: "0.5rem",
  px: "0.75rem",
  css: { ...forceLight.css, "--tooltip-bg": "white" },
} as const;

export const Tooltip = forwardRef<HTMLDivElement, TooltipProps>(function Tooltip(
  { children, content, contentProps, hideArrow, portal = true, onHoverChange, disabled, onOpenChange, ...rest },
  ref,
) {
  if (disabled) return <>{children}</>;
  const portalProps: PortalProps = typeof portal === "object" ? portal : { disabled: !portal };
  return (
    <LibTooltip.Root
      openDelay={200}
      closeDelay={200}
      onOpenChange={(details) => {
        onOpenChange?.(details);
        onHoverChange?.(details.open);
      }}
      {...rest}
    >
      <LibTooltip.Trigger asChild>{children}</LibTooltip.Trigger>
      <Portal {...portalProps}>
        <LibTooltip.Positioner>
          <LibTooltip.Content ref={ref} {...tooltipContentStyle} {...contentProps}>
            {!hideArrow && (
              <LibTooltip.Arrow css={{ "--arrow-background": "white" }}>
                <LibTooltip.ArrowTip borderColor="#dfdfdfff" />
              </LibTooltip.Arrow>
            )}
            {content}
          </LibTooltip.Content>
        </LibTooltip.Positioner>
      </Portal>
    </LibTooltip.Root>
  );
});
