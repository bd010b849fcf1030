// The pictures behind the question screen: the chosen one fades in over the one before it.
import { memo, useEffect, useState } from "react";
import type { SessionTrait } from "@/types/common";
import { AnimationDuration } from "@/src/globals";
import { cssUrl } from "@/utils/css";
import { useAllBackgrounds, useCurrentBackgrounds, useDefaultBackground } from "@/src/components/trait-selection/useTraits";
import { getLayerRole, layerStyle, type BackgroundLayer } from "./traitSelection";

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

export const TraitBackgrounds = memo(function TraitBackgrounds({ selections }: { selections: readonly SessionTrait[] }) {
  const defaultUrl = useDefaultBackground();
  const all = useAllBackgrounds();
  const current = useCurrentBackgrounds(selections).at(-1);
  const remembered = useRememberedUrl(current?.url);
  const layers: BackgroundLayer[] = [{ url: defaultUrl }, ...all.map((media) => ({ id: media.id, url: media.url }))];
  return (
    <>
      {layers.map((layer) => {
        if (!layer.url) return null;
        const role = getLayerRole(layer, current?.id, remembered);
        return (
          <div
            key={layer.id ?? "default"}
            data-part="background"
            data-media={layer.id ?? "default"}
            data-role={role}
            style={{
              position: "absolute",
              inset: 0,
              backgroundImage: cssUrl(layer.url),
              backgroundSize: "cover",
              backgroundPosition: "center",
              backgroundRepeat: "no-repeat",
              transition: `opacity ${AnimationDuration.med}ms`,
              ...layerStyle[role],
            }}
          />
        );
      })}
    </>
  );
});
