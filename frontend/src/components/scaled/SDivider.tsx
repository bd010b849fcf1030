import { SView, type SViewProps } from "./SView";

export type SDividerProps = SViewProps & { vertical?: boolean };

const LINE = "1px solid rgba(255, 255, 255, 0.10)";

/** A one-pixel line at every scale: horizontal across the width, or vertical over the height. */
export function SDivider({ vertical, ...props }: SDividerProps) {
  return vertical
    ? <SView borderLeft={LINE} h="100%" flexShrink={0} {...props} />
    : <SView borderTop={LINE} w="100%" flexShrink={0} {...props} />;
}
