// The pictures behind the question screen: the chosen one fades in over the one before it.
import { memo, useEffect, useMemo, useState } from "react";
import type { SessionTrait } from "@/types/common";
import { AnimationDuration } from "@/src/globals";
import { useDeepStable } from "@/src/utils/useDeepStable";
import { useAllBackgrounds, useCurrentBackgrounds, useDefaultBackground } from "@/src/components/trait-selection/useTraits";
import { getLayerRole, type BackgroundLayer } from "./traitSelection";
import { BackgroundLayers, type DrawnLayer } from "./GlassBackdrop";

/** The URL of the background shown last: it follows the current one a fade later. */
function useRememberedUrl(url: string | undefined): string | undefined {
  const [remembered, setRemembered] = useState(url);
  useEffect(() => {
    if (url === remembered) return;
    const timer = setTimeout(() => setRemembered(url), AnimationDuration.med);
    return () => clearTimeout(timer);
  }, [url, remembered]);
  return remembered;
}

/**
 * The layers the screen draws, with their roles; the same list while nothing about them changes,
 * so that the glass copies of the background redraw only when the background does.
 */
export function useBackgroundLayers(selections: readonly SessionTrait[]): readonly DrawnLayer[] {
  const defaultUrl = useDefaultBackground();
  const all = useAllBackgrounds();
  const current = useCurrentBackgrounds(selections).at(-1);
  const remembered = useRememberedUrl(current?.url);
  const layers = useMemo(() => {
    const candidates: BackgroundLayer[] = [{ url: defaultUrl }, ...all.map((media) => ({ id: media.id, url: media.url }))];
    return candidates.flatMap((layer): DrawnLayer[] =>
      layer.url ? [{ key: layer.id ?? "default", url: layer.url, role: getLayerRole(layer, current?.id, remembered) }] : []);
  }, [defaultUrl, all, current?.id, remembered]);
  return useDeepStable(layers);
}

export const TraitBackgrounds = memo(function TraitBackgrounds({ layers }: { layers: readonly DrawnLayer[] }) {
  return <BackgroundLayers layers={layers} part="background" />;
});
