import { createContext, useContext, useEffect, useLayoutEffect, useMemo, useState, type ReactNode } from "react";
import { Flex, type FlexProps } from "@/components/base";
import { useElementSize } from "@/utils/resizeObserverUtils";
import { getScale, getUsableHeight, type Dimensions } from "./DimensionsProvider.scale";

export { appRatio, getScale, getUsableHeight } from "./DimensionsProvider.scale";
export type { Dimensions } from "./DimensionsProvider.scale";

export interface IDimensionsContext {
  dimensions: Dimensions;
}

export const DimensionsContext = createContext<IDimensionsContext>({ dimensions: { height: 0, width: 0 } });

export type DimensionsProviderProps = FlexProps & { children?: ReactNode };

/** The full-window box that measures itself and provides the window dimensions to the screens. */
export function DimensionsProvider({ children, ...props }: DimensionsProviderProps) {
  const { ref, height, width } = useElementSize<HTMLDivElement>();
  // One more render once the box exists, so the size hook starts observing it at once.
  const [, attached] = useState(false);
  useLayoutEffect(() => attached(true), []);
  const [dimensions, setDimensions] = useState<Dimensions>({ height: 0, width: 0 });
  useEffect(() => {
    setDimensions((old) => (old.height === height && old.width === width ? old : { height, width }));
  }, [height, width]);
  const value = useMemo(() => ({ dimensions }), [dimensions]);
  return (
    <Flex ref={ref} direction="row" flex={1} position="relative" overflow="hidden" {...props}>
      <DimensionsContext.Provider value={value}>{children}</DimensionsContext.Provider>
    </Flex>
  );
}

export function useDimensions(): Dimensions {
  return useContext(DimensionsContext).dimensions;
}

/** The usable height in pixels. */
export function useHeight(): number {
  return getUsableHeight(useDimensions());
}

/** Pixels per design unit. */
export function useScale(): number {
  return getScale(useDimensions());
}
