import { Children, useCallback, useEffect, useMemo, useState, type ReactNode } from "react";
import useEmblaCarousel from "embla-carousel-react";
import type { EmblaOptionsType, EmblaPluginType } from "embla-carousel";
import { Box, Flex } from "./kit";
import { useScale } from "@/src/components/providers/DimensionsProvider";
import { px } from "./scaleProps";
import { SIcon } from "./SIcon";
import { useScaledTheme } from "./theme";
import { timedEase } from "./carouselEase";

export type SCarouselProps = {
  children?: ReactNode;
  /** Further settings of the carousel library. */
  options?: EmblaOptionsType;
  plugins?: EmblaPluginType[];
};

// One slide per swipe, elastic ends without wrap-around; every move takes 500 ms with quad easing.
const MOVE_MS = 500;
const BASE_OPTIONS: EmblaOptionsType = { loop: false, skipSnaps: false, dragFree: false, align: "start", containScroll: false };

/** Slides that swipe one at a time, with side buttons and page dots over them. */
export function SCarousel({ children, options, plugins }: SCarouselProps) {
  const scale = useScale();
  const { color } = useScaledTheme();
  const slides = Children.toArray(children);
  const allPlugins = useMemo(() => [timedEase(MOVE_MS), ...(plugins ?? [])], [plugins]);
  const [viewportRef, api] = useEmblaCarousel({ ...BASE_OPTIONS, ...options }, allPlugins);
  const [current, setCurrent] = useState(0);

  useEffect(() => {
    if (!api) return;
    const onSelect = () => setCurrent(api.selectedScrollSnap());
    onSelect();
    api.on("select", onSelect).on("reInit", onSelect);
    return () => {
      api.off("select", onSelect).off("reInit", onSelect);
    };
  }, [api]);

  const count = slides.length;
  const prevDisabled = current <= 0;
  const nextDisabled = current >= count - 1;
  const goTo = useCallback((i: number) => api?.scrollTo(i), [api]);

  const sideButton = (side: "left" | "right", disabled: boolean, onTap: () => void) => (
    <Flex
      as="button"
      aria-label={side === "left" ? "Previous slide" : "Next slide"}
      aria-disabled={disabled}
      data-part={`carousel-${side}`}
      pointerEvents="auto"
      alignItems="center"
      justifyContent="center"
      h="100%"
      px={px(10, scale)}
      bg="transparent"
      border="none"
      cursor={disabled ? "not-allowed" : "pointer"}
      _hover={disabled ? {} : { bg: "#E5E5E511" }}
      {...(side === "left"
        ? { borderTopRightRadius: px(100, scale), borderBottomRightRadius: px(100, scale) }
        : { borderTopLeftRadius: px(100, scale), borderBottomLeftRadius: px(100, scale) })}
      onClick={() => { if (!disabled) onTap(); }}
    >
      <SIcon value={side === "left" ? "chevron-left" : "chevron-right"} fontSize={40} color={disabled ? "#FFFFFF22" : "#FFFFFFBB"} />
    </Flex>
  );

  return (
    <Box position="relative" w="100%" h="100%" overflow="hidden" data-part="carousel">
      <Box ref={viewportRef} overflow="hidden" h="100%" w="100%">
        <Flex h="100%" style={{ touchAction: "pan-y pinch-zoom" }}>
          {slides.map((slide, i) => (
            <Box key={i} flex="0 0 100%" minW={0} h="100%" position="relative" data-part="carousel-slide">
              {slide}
            </Box>
          ))}
        </Flex>
      </Box>
      <Flex position="absolute" inset={0} zIndex={1} direction="column" pointerEvents="none" data-part="carousel-overlay">
        <Box h={px(35, scale)} flexShrink={0} />
        <Flex flex={1} minH={0} justifyContent="space-between" alignItems="stretch">
          {sideButton("left", prevDisabled, () => goTo(current - 1))}
          {sideButton("right", nextDisabled, () => goTo(current + 1))}
        </Flex>
        <Flex h={px(35, scale)} flexShrink={0} justifyContent="center" alignItems="center" px={px(15, scale)} gap={px(7, scale)}>
          {slides.map((_, i) => (
            <Box
              key={i}
              as="button"
              aria-label={`Slide ${i + 1}`}
              aria-current={i === current}
              data-part="carousel-dot"
              pointerEvents="auto"
              border="none"
              p={0}
              w={px(20, scale)}
              h={px(20, scale)}
              borderRadius={px(10, scale)}
              bg={i === current ? color.primary : "#FFFFFF33"}
              cursor={i === current ? "default" : "pointer"}
              onClick={() => goTo(i)}
            />
          ))}
        </Flex>
      </Flex>
    </Box>
  );
}
