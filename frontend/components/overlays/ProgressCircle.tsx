// A circular progress indicator.
import { ProgressCircle as LibProgressCircle } from "@chakra-ui/react";
import { forwardRef } from "react";

export interface ProgressCircleProps extends LibProgressCircle.RootProps {
  isIndeterminate?: boolean;
}

export const ProgressCircle = forwardRef<HTMLDivElement, ProgressCircleProps>(function ProgressCircle(
  { isIndeterminate, value, ...rest },
  ref,
) {
  return (
    <LibProgressCircle.Root ref={ref} colorPalette="primary" value={isIndeterminate ? null : value} {...rest}>
      <LibProgressCircle.Circle css={{ "--thickness": "4px" }}>
        <LibProgressCircle.Track strokeLinecap="round" />
        <LibProgressCircle.Range strokeLinecap="round" />
      </LibProgressCircle.Circle>
    </LibProgressCircle.Root>
  );
});
