// A popover with a header row (title and close mark) above a scrolling body.
import { Flex, Popover as LibPopover, Text } from "@chakra-ui/react";
import { forwardRef, useState, type ReactElement, type ReactNode } from "react";
import { Portal, XMarkIcon, type PortalProps } from "./foundation";
import { toPortalProps } from "./portalProps";
import { contentTakesTapsWhileOpen, positionerTakesNoTaps } from "./closedContent";

export interface PopoverProps extends Omit<LibPopover.RootProps, "children"> {
  trigger: ReactElement;
  triggerProps?: LibPopover.TriggerProps;
  children?: ReactNode;
  header?: ReactNode;
  hideClose?: boolean;
  onOpen?: () => void;
  onClose?: () => void;
  contentProps?: LibPopover.ContentProps;
  portal?: boolean | PortalProps;
  showArrow?: boolean;
}

export const Popover = forwardRef<HTMLDivElement, PopoverProps>(function Popover(
  {
    trigger,
    triggerProps,
    children,
    header,
    hideClose,
    onOpen,
    onClose,
    contentProps,
    portal,
    showArrow,
    open,
    onOpenChange,
    positioning,
    ...rest
  },
  ref,
) {
  const [ownOpen, setOwnOpen] = useState(false);
  const controlled = open !== undefined;
  const shown = controlled ? open : ownOpen;
  const hasHeaderRow = (header !== undefined && header !== null) || !hideClose;
  const portalProps = toPortalProps(portal);

  const content = (
    <LibPopover.Positioner {...positionerTakesNoTaps}>
      <LibPopover.Content ref={ref} maxW="90vw" width="inherit" {...contentTakesTapsWhileOpen} {...contentProps}>
        {showArrow && (
          <LibPopover.Arrow>
            <LibPopover.ArrowTip />
          </LibPopover.Arrow>
        )}
        {hasHeaderRow && (
          <Flex align="center" justify="space-between" p="1rem">
            {typeof header === "string" ? (
              <Text fontWeight="semibold" opacity={0.6}>
                {header}
              </Text>
            ) : (
              header
            )}
            {!hideClose && (
              <LibPopover.CloseTrigger asChild>
                <XMarkIcon size="sm" cursor="pointer" aria-label="Close" />
              </LibPopover.CloseTrigger>
            )}
          </Flex>
        )}
        <LibPopover.Body p={0} overflow="auto">
          {children}
        </LibPopover.Body>
      </LibPopover.Content>
    </LibPopover.Positioner>
  );

  return (
    <LibPopover.Root
      {...rest}
      positioning={{ ...positioning, placement: positioning?.placement ?? "bottom-end" }}
      open={shown}
      onOpenChange={(details) => {
        onOpenChange?.(details);
        if (!controlled) setOwnOpen(details.open);
        else if (details.open) onOpen?.();
        else onClose?.();
      }}
    >
      <LibPopover.Trigger asChild {...triggerProps}>
        {trigger}
      </LibPopover.Trigger>
      <Portal {...portalProps}>{content}</Portal>
    </LibPopover.Root>
  );
});
