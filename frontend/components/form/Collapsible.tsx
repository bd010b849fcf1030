// A section that opens and closes under a label row.
import { Collapsible as LibCollapsible, Flex } from "@chakra-ui/react";
import { forwardRef, isValidElement, type ReactNode } from "react";
import { ChevronDownIcon, Text } from "../overlays/foundation";

export interface CollapsibleProps extends Omit<LibCollapsible.RootProps, "onOpenChange"> {
  label?: ReactNode;
  onOpenChange?: (open: boolean) => void;
}

export const Collapsible = forwardRef<HTMLDivElement, CollapsibleProps>(function Collapsible(
  { label, onOpenChange, children, ...rest },
  ref,
) {
  return (
    <LibCollapsible.Root ref={ref} onOpenChange={(details) => onOpenChange?.(details.open)} {...rest}>
      {label !== undefined && label !== null && (
        <LibCollapsible.Trigger asChild>
          <Flex justify="space-between" align="center" cursor="pointer" role="button" className="group">
            {isValidElement(label) ? (
              label
            ) : (
              <Text textStyle="bodyMedium" userSelect="none">
                {label}
              </Text>
            )}
            <ChevronDownIcon size="sm" transition="transform 300ms" _groupExpanded={{ transform: "rotateX(180deg)" }} />
          </Flex>
        </LibCollapsible.Trigger>
      )}
      <LibCollapsible.Content>{children}</LibCollapsible.Content>
    </LibCollapsible.Root>
  );
});
