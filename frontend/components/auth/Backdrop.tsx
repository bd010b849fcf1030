// The full-page background of the sign-in screen and the logo loader: blurred circles of colour,
// drawn as radial gradients (no filters to apply again on every frame).
import { forwardRef } from "react";
import { Box, Flex, type FlexProps } from "@/components/base";
import { useColorMode } from "@/components/providers/ColorModeProvider";
import { blurredDiscStyle } from "./blurredDisc";

const windowHeight = () => (typeof window === "undefined" || !window.innerHeight ? 1080 : window.innerHeight);

interface BlurCircle {
  color: string;
  size: string;
  position: { top?: string; bottom?: string; left?: string | number; right?: string };
  blurLight: string;
  /** Not drawn outside light mode when absent. */
  blurOther?: string;
}

export const backdropCircles: BlurCircle[] = [
  { color: "#FFE2C2", size: "50vh", position: { top: "0vh", left: 0 }, blurLight: "170px" },
  { color: "#E83A5A", size: "35vh", position: { bottom: "5vh" }, blurLight: "150px", blurOther: "250px" },
  { color: "#C9B7ED", size: "30vh", position: { top: "40vh", left: "15vw" }, blurLight: "130px", blurOther: "220px" },
  { color: "#3C4BD3", size: "30vh", position: { top: "15vh", right: "0px" }, blurLight: "200px", blurOther: "150px" },
];

export const BACKDROP_LIGHT = "#E9F0F5";
export const BACKDROP_OTHER = "linear-gradient(308deg, #5B9C85 18%, #3E7F6D 25%, #1A2E73 88%)";

/** A flex box over the backdrop; every prop goes to the content box. */
export const Backdrop = forwardRef<HTMLDivElement, FlexProps>(function Backdrop({ children, ...content }, ref) {
  const light = useColorMode().theme === "light";
  return (
    <Flex
      position="relative"
      width="100%"
      height="100%"
      minHeight="100vh"
      overflow="hidden"
      background={light ? BACKDROP_LIGHT : BACKDROP_OTHER}
      data-testid="backdrop"
    >
      <Box position="absolute" top={0} left={0} width="100vw" height="100vh" overflow="hidden" aria-hidden>
        {backdropCircles.map(({ color, size, position, blurLight, blurOther }) => {
          const blur = light ? blurLight : blurOther;
          if (!blur) return null;
          // The engines draw a blur of radius r about as a Gaussian of a little over half that deviation.
          const blurPx = Number.parseFloat(blur) * 0.6;
          // A wide blur over a small disc leaves its centre fainter.
          const radius = (Number.parseFloat(size) / 100) * windowHeight() / 2;
          const peak = 1 - Math.exp(-(radius * radius) / (2 * blurPx * blurPx));
          return <Box key={color} position="absolute" {...position} {...blurredDiscStyle({ size, blurPx, color }, peak)} data-part="backdrop-disc" />;
        })}
      </Box>
      <Flex ref={ref} position="relative" zIndex={1} flex="1" {...content}>
        {children}
      </Flex>
    </Flex>
  );
});
