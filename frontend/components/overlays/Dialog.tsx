// A modal dialog with an optional title row and footer.
import { Dialog as LibDialog } from "@chakra-ui/react";
import { forwardRef, type ReactElement, type ReactNode } from "react";
import { IconButton, Portal, XMarkIcon, forceLight, type PortalProps } from "./foundation";
import { treeEventBarrier } from "./stopTreePropagation";
import { contentTakesTapsWhileOpen, positionerTakesNoTaps } from "./closedContent";

export interface DialogProps extends Omit<LibDialog.RootProps, "children" | "title"> {
  title?: ReactNode;
  hideClose?: boolean;
  children?: ReactNode;
  footer?: ReactNode;
  trigger?: ReactElement;
  onClose?: () => void;
  contentProps?: LibDialog.ContentProps;
  backdropProps?: LibDialog.BackdropProps;
  portalProps?: PortalProps;
  bodyProps?: LibDialog.BodyProps;
}

// The backdrop and positioner cover the nearest positioned ancestor of the mount point,
// not the whole window: a dialog rendered inside positioned content covers only that.
const coverParent = { position: "absolute", inset: 0, width: "auto", height: "auto" } as const;

export const Dialog = forwardRef<HTMLDivElement, DialogProps>(function Dialog(
  {
    title,
    hideClose,
    children,
    footer,
    trigger,
    onClose,
    onOpenChange,
    contentProps,
    backdropProps,
    portalProps,
    bodyProps,
    ...rest
  },
  ref,
) {
  return (
    <LibDialog.Root
      modal
      trapFocus
      closeOnEscape
      closeOnInteractOutside
      placement="top"
      {...rest}
      onOpenChange={(details) => {
        onOpenChange?.(details);
        if (!details.open) onClose?.();
      }}
    >
      {trigger && <LibDialog.Trigger asChild>{trigger}</LibDialog.Trigger>}
      <Portal {...portalProps}>
        {/* A dialog closing keeps its boxes until its closing animation ends; they take no taps meanwhile. */}
        <LibDialog.Backdrop {...coverParent} {...treeEventBarrier} {...contentTakesTapsWhileOpen} {...backdropProps} />
        <LibDialog.Positioner {...coverParent} {...treeEventBarrier} {...positionerTakesNoTaps}>
          <LibDialog.Content ref={ref} {...forceLight} maxH="80vh" {...treeEventBarrier} {...contentTakesTapsWhileOpen} {...contentProps}>
            {title !== undefined && title !== null && (
              <LibDialog.Header pt="1rem" pb="0.5rem" pl="1.5rem" pr="3rem">
                <LibDialog.Title fontSize="24px">{title}</LibDialog.Title>
                {!hideClose && (
                  <LibDialog.CloseTrigger asChild top="8px">
                    <IconButton aria-label="Close dialog" icon={<XMarkIcon />} />
                  </LibDialog.CloseTrigger>
                )}
              </LibDialog.Header>
            )}
            <LibDialog.Body p={0} overflowY="auto" {...bodyProps}>
              {children}
            </LibDialog.Body>
            {footer && <LibDialog.Footer>{footer}</LibDialog.Footer>}
          </LibDialog.Content>
        </LibDialog.Positioner>
      </Portal>
    </LibDialog.Root>
  );
});
