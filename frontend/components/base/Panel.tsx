import { Flex, type FlexProps, type SystemStyleObject } from "@chakra-ui/react";
import { forwardRef } from "react";
import { borderRadiusMap, type RadiusKey } from "../theme/tokens";
import { useColorMode } from "../providers/ColorModeProvider";

export interface PanelProps extends Omit<FlexProps, "borderRadius"> {
  borderRadius?: RadiusKey;
}

const frameGradient =
  "linear-gradient(to bottom right, rgba(255, 255, 255, 0.4) 0%, rgba(105, 105, 105, 0.56) 56%, rgba(255, 255, 255, 0.25) 100%)";

/** The style props of a translucent panel with the given radius. */
export function usePanelProps(borderRadius: RadiusKey = "md"): FlexProps {
  const { theme } = useColorMode();
  const radius = borderRadiusMap[borderRadius];
  const props: FlexProps = {
    flexDirection: "column",
    borderRadius: radius,
    backdropFilter: "blur(40px)",
    boxShadow: "0px 1px 4px 0px rgba(0, 0, 0, 0.06)",
    bg: theme === "light" ? "rgba(255, 255, 255, 0.54)" : "rgba(255, 255, 255, 0.10)",
  };
  if (theme === "dark") {
    const frame: SystemStyleObject = {
      content: '""',
      position: "absolute",
      inset: 0,
      borderRadius: radius,
      padding: "1px",
      background: frameGradient,
      mask: "linear-gradient(#fff 0 0) content-box, linear-gradient(#fff 0 0)",
      maskComposite: "exclude",
      WebkitMaskComposite: "xor",
      pointerEvents: "none",
      zIndex: -1,
    };
    Object.assign(props, { position: "relative", isolation: "isolate", _before: frame });
  }
  return props;
}

export const Panel = forwardRef<HTMLDivElement, PanelProps>(function Panel({ borderRadius = "md", ...rest }, ref) {
  const panelProps = usePanelProps(borderRadius);
  return <Flex ref={ref} {...panelProps} {...rest} />;
});
