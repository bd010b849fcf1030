// Content with a cover that shows a progress circle and blocks the content while loading.
import { Box, Center, type BoxProps } from "@chakra-ui/react";
import { forwardRef } from "react";
import { ProgressCircle } from "./ProgressCircle";

export interface LoaderCoverProps extends BoxProps {
  show?: boolean;
  /** 0 to 100; without it the circle is indeterminate. */
  progress?: number;
}

export const LoaderCover = forwardRef<HTMLDivElement, LoaderCoverProps>(function LoaderCover(
  { show, progress, children, ...rest },
  ref,
) {
  return (
    <Box ref={ref} position="relative" {...rest}>
      {children}
      {show && (
        <Center data-loader-cover position="absolute" inset={0} bg="#FFFFFF88" pointerEvents="auto">
          <ProgressCircle isIndeterminate={progress === undefined} value={progress} />
        </Center>
      )}
    </Box>
  );
});
