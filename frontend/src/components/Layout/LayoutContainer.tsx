import type { ReactNode, SyntheticEvent } from "react";
import type { LayoutStyle, LayoutType } from "@/types/common";
import { SView } from "@/src/components/scaled/SView";
import { glassPanelStyle } from "@/src/components/scaled/GlassPanel";
import { useVeltranoConfig } from "@/src/components/providers/VeltranoConfigProvider";
import { stopTreePropagation } from "@/components/overlays/stopTreePropagation";
import {
  backgroundBlur, backgroundGradient, getBackgroundColor, getBackgroundImage, getLayoutBoxStyle, hasBackgroundBlur,
} from "@/src/utils/layoutStyle";

/** The colour that "panel" names: the glass panel's. */
const panelColor = glassPanelStyle(1).background;

export interface LayoutContainerProps {
  style?: LayoutStyle;
  type?: LayoutType;
  /** Written on the box as `data-key-path`. */
  keyPath?: string;
  /** Makes the box tappable: the tap runs this and goes no further up the tree. */
  onClick?: () => void;
  children?: ReactNode;
}

/** The box of a node: its size, flex behaviour, background and border. */
export function LayoutContainer({ style, type, keyPath, onClick, children }: LayoutContainerProps) {
  const media = useVeltranoConfig().templateDocs?.media;
  const { flexBasis, ...box } = getLayoutBoxStyle(style, type);
  const image = getBackgroundImage(style, media);
  const blur = hasBackgroundBlur(style) ? backgroundBlur : undefined;
  const tap = onClick && {
    cursor: "pointer",
    onClick: (event: SyntheticEvent) => {
      stopTreePropagation(event);
      onClick();
    },
  };
  return (
    <SView
      {...box}
      overflow="hidden"
      // Colours and the basis are the author's CSS values, kept out of the design-token lookup.
      style={{
        flexBasis,
        backgroundColor: getBackgroundColor(style, panelColor),
        ...(image && { backgroundImage: image, backgroundSize: "cover", backgroundPosition: "center", backgroundRepeat: "no-repeat" }),
      }}
      backdropFilter={image ? undefined : blur}
      data-key-path={keyPath}
      {...tap}
    >
      {image ? (
        <SView flexGrow={box.flexGrow} backgroundImage={backgroundGradient} backdropFilter={blur}>
          {children}
        </SView>
      ) : (
        children
      )}
    </SView>
  );
}
