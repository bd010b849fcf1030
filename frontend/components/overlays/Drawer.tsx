// A side drawer with a header row, a scrolling body and an optional footer.
import { Drawer as LibDrawer, Flex, Portal as LibPortal, Text, type PortalProps } from "@chakra-ui/react";
import { forwardRef, useEffect, useState, type ReactNode } from "react";
import { IconButton, XMarkIcon, forceDark, forceLight, useIntercomUtils, useScrolling } from "./foundation";

export type DrawerColorMode = "light" | "dark" | "auto";

export interface DrawerProps extends Omit<LibDrawer.RootProps, "children"> {
  colorMode?: DrawerColorMode;
  header?: ReactNode;
  headerIcon?: ReactNode;
  headerActions?: ReactNode;
  headerProps?: LibDrawer.HeaderProps;
  footer?: ReactNode;
  footerProps?: LibDrawer.FooterProps;
  bodyProps?: LibDrawer.BodyProps;
  contentProps?: LibDrawer.ContentProps;
  hideClose?: boolean;
  onClose?: () => void;
  portalProps?: PortalProps;
  children?: ReactNode;
}

/** How long the library's opening animation may run before the drawer counts as fully open. */
export const DRAWER_OPEN_MS = 500;

const dividerColor = "rgba(222, 226, 244, 1)";

const colorModeProps = (mode: DrawerColorMode) =>
  mode === "light"
    ? { ...forceLight, bgGradient: "to-r", gradientFrom: "#F1F3FB", gradientTo: "#F9FBFC" }
    : mode === "dark"
      ? forceDark
      : {};

export const Drawer = forwardRef<HTMLDivElement, DrawerProps>(function Drawer(
  {
    colorMode = "light",
    header,
    headerIcon,
    headerActions,
    headerProps,
    footer,
    footerProps,
    bodyProps,
    contentProps,
    hideClose,
    onClose,
    onOpenChange,
    portalProps,
    open,
    children,
    ...rest
  },
  ref,
) {
  const [fullyOpen, setFullyOpen] = useState(false);
  const { overflowRef, contentRef, scrolling } = useScrolling<HTMLDivElement, HTMLDivElement>();
  useIntercomUtils(!!open);

  // Cleared when the drawer closes or unmounts, so a closed drawer never turns "fully open".
  useEffect(() => {
    if (!open) {
      setFullyOpen(false);
      return;
    }
    const timer = setTimeout(() => setFullyOpen(true), DRAWER_OPEN_MS);
    return () => clearTimeout(timer);
  }, [open]);

  return (
    <LibDrawer.Root
      size="sm"
      trapFocus={false}
      open={open}
      {...rest}
      onOpenChange={(details) => {
        if (!details.open) setFullyOpen(false);
        onOpenChange?.(details);
        if (!details.open && onClose) setTimeout(onClose, 0);
      }}
    >
      <LibPortal {...portalProps}>
        <LibDrawer.Backdrop />
        <LibDrawer.Positioner padding="0.5rem">
          <LibDrawer.Content
            ref={ref}
            borderRadius="md"
            {...colorModeProps(colorMode)}
            data-fully-open={fullyOpen || undefined}
            css={{ ...(colorMode === "light" ? forceLight.css : colorMode === "dark" ? forceDark.css : {}), ...(fullyOpen ? { transform: "none !important" } : {}) }}
            {...contentProps}
          >
            {header !== undefined && header !== null && (
              <LibDrawer.Header
                display="flex"
                alignItems="center"
                pl="1.25rem"
                pr={hideClose ? "1.25rem" : "50px"}
                py={0}
                minH="59px"
                textStyle="bodyMedium"
                borderBottom={scrolling ? `1px solid ${dividerColor}` : undefined}
                {...headerProps}
              >
                {headerIcon}
                <Flex flex={1} minW={0}>
                  {typeof header === "string" ? <Text textStyle="bodyMedium">{header}</Text> : header}
                </Flex>
                {headerActions}
              </LibDrawer.Header>
            )}
            {!hideClose && (
              <LibDrawer.CloseTrigger asChild top="8px">
                <IconButton aria-label="close drawer" icon={<XMarkIcon />} />
              </LibDrawer.CloseTrigger>
            )}
            <LibDrawer.Body ref={overflowRef} display="flex" flexDirection="column" px="1.25rem" py="0.5rem" {...bodyProps}>
              <Flex ref={contentRef} direction="column" flexShrink={0}>
                {children}
              </Flex>
            </LibDrawer.Body>
            {footer && (
              <LibDrawer.Footer p="0.5rem" borderTop={scrolling ? `1px solid ${dividerColor}` : undefined} {...footerProps}>
                {footer}
              </LibDrawer.Footer>
            )}
          </LibDrawer.Content>
        </LibDrawer.Positioner>
      </LibPortal>
    </LibDrawer.Root>
  );
});
