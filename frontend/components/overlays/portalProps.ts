// The `portal` option of the kit's floating parts: true mounts in the document body, an object
// passes its settings on, anything else draws in place.
import type { PortalProps } from "../base/Portal";

export function toPortalProps(portal: boolean | PortalProps | undefined): PortalProps {
  if (portal === true) return {};
  return portal ? portal : { disabled: true };
}
