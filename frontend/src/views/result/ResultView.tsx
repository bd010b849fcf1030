import { useCallback, useMemo, useRef } from "react";
import { cssUrl } from "@/utils/css";
import { trackEvent } from "@/utils/analytics/userTracking";
import { Box } from "@/components/base";
import { SView } from "@/src/components/scaled/SView";
import { Layout } from "@/src/components/Layout/Layout";
import { useSession } from "@/src/components/providers/SessionContext";
import { useDimensions } from "@/src/components/providers/DimensionsProvider";
import { useBlurredCopies, type BlurStyle } from "@/src/utils/blurredCopies";
import { useDefaultBackground } from "@/src/components/trait-selection/useTraits";
import { VELTRANO_DIMENSIONS } from "@/src/utils/helpers";
import { dropLastStep } from "@/src/utils/traits";
import { ActionButtonContainer, ActionButtons } from "@/src/components/action/ActionButtons";
import { useResultBackground, useResultLayout } from "./useResult";

/** The background behind the layout as a 10 px backdrop blur over it shows it. */
const backgroundBlur: BlurStyle = { blur: 10, edges: "extend" };

/**
 * The blurred background: the picture blurred once, or a backdrop blur until that copy is made
 * (software drawing blurs the backdrop again on every frame, the screen's fade-in included).
 */
function ResultBlur({ image }: { image: string | undefined }) {
  const dimensions = useDimensions();
  const urls = useMemo(() => (image ? [image] : []), [image]);
  const copies = useBlurredCopies(urls, dimensions.width > 0 && dimensions.height > 0 ? dimensions : undefined, backgroundBlur);
  const copy = image ? copies?.get(image) : undefined;
  if (!copy) return <Box position="absolute" inset={0} backdropFilter="blur(10px)" data-part="result-blur" />;
  return (
    <div
      aria-hidden
      data-part="result-blur"
      style={{ position: "absolute", inset: 0, backgroundImage: cssUrl(copy), backgroundSize: "100% 100%" }}
    />
  );
}

/** The result screen: the layout of the current layout step over the blurred background, with Back. */
export function ResultView() {
  const node = useResultLayout();
  const background = useResultBackground();
  const defaultBackground = useDefaultBackground();
  const session = useSession();
  const latest = useRef(session);
  latest.current = session;
  const left = useRef(false);
  const back = useCallback(() => {
    const { routeSteps, updateRouteSteps } = latest.current;
    // One Back per result: a second tap while the screen fades out drops nothing more.
    if (left.current || routeSteps.at(-1)?.type !== "layout") return;
    left.current = true;
    trackEvent("Layout Back");
    updateRouteSteps(dropLastStep(routeSteps));
  }, []);
  if (!node) return null;

  const image = background?.url ?? defaultBackground;
  const { width, height } = VELTRANO_DIMENSIONS.layout;

  return (
    <SView
      w="100%"
      h="100%"
      alignItems="center"
      justifyContent="center"
      overflow="hidden"
      style={image ? { backgroundImage: cssUrl(image), backgroundSize: "cover", backgroundPosition: "center" } : undefined}
      data-view="result"
    >
      <ResultBlur image={image} />
      <SView gap={15} zIndex={1}>
        <ActionButtonContainer />
        <SView w={width} h={height} data-part="layout-area">
          <Layout {...node} style={{ ...node.style, grow: 1 }} />
        </SView>
        <ActionButtons onBack={back} />
      </SView>
    </SView>
  );
}
