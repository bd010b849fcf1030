import { Portal as LibPortal, type PortalProps as LibPortalProps } from "@chakra-ui/react";
import { createContext, useContext, type PropsWithChildren, type RefObject } from "react";

export type PortalProps = PropsWithChildren<LibPortalProps>;

/** Where overlays mount; without a provider they mount at the end of the document body. */
export const PortalContext = createContext<{ containerRef?: RefObject<HTMLElement | null> }>({});

export function Portal(props: PortalProps) {
  const { containerRef } = useContext(PortalContext);
  return <LibPortal container={containerRef} {...props} />;
}
