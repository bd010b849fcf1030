// A linear progress bar with its value text.
import { Progress as LibProgress } from "@chakra-ui/react";
import { forwardRef } from "react";

export interface ProgressProps extends LibProgress.RootProps {
  isIndeterminate?: boolean;
}

export const Progress = forwardRef<HTMLDivElement, ProgressProps>(function Progress(
  { isIndeterminate, value, ...rest },
  ref,
) {
  return (
    <LibProgress.Root ref={ref} value={isIndeterminate ? null : value} {...rest}>
      <LibProgress.Track>
        <LibProgress.Range />
      </LibProgress.Track>
      <LibProgress.Label />
      <LibProgress.ValueText />
    </LibProgress.Root>
  );
});
