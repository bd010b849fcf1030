// The attract screen between sessions: the cover image, after a while the looping video, and the
// greeting. A tap anywhere starts a session (the inactivity provider catches it).
import { Box, Divider } from "@/components/base";
import { UsersIcon } from "@/components/icons";
import { VideoPlayer } from "@/components/media";
import { cssUrl } from "@/utils/css";
import type { MediaWithUrl } from "@/src/types";
import { useDimensions } from "@/src/components/providers/DimensionsProvider";
import { useSession } from "@/src/components/providers/SessionContext";
import { useVeltranoConfig } from "@/src/components/providers/VeltranoConfigProvider";
import { SIconCircle, SText, SView } from "@/src/components/scaled";
import { getPlayerSize, getScreensaverHeader, getSecondLine, getTextBlockLayout } from "@/src/utils/screensaver";
import { AnimatedHand } from "./AnimatedHand";
import { useCoverShownLine, useCoverUrl, useScreensaver, useStartVideo } from "./useScreensaver";

/** The muted loop over a black box, with a light shade above it. */
function ScreensaverVideo({ media }: { media: MediaWithUrl }) {
  const { width, height, cover } = getPlayerSize(useDimensions(), media.dimensions);
  return (
    <Box data-testid="screensaver-video" position="absolute" inset={0} bg="black" display="flex" alignItems="center" justifyContent="center" overflow="hidden">
      <VideoPlayer
        src={media.url}
        playing
        loop
        muted
        volume={0}
        playsInline
        width={`${width}px`}
        height={`${height}px`}
        style={{ flexShrink: 0, objectFit: cover ? "cover" : "contain" }}
      />
      <Box position="absolute" inset={0} bg="rgba(0,0,0,0.3)" />
    </Box>
  );
}

export function ScreensaverView() {
  const { status } = useSession();
  const { facility } = useVeltranoConfig();
  const { mediaItems, title, subtitle, helpText } = useScreensaver();
  const showVideo = useStartVideo(status);

  const background = useCoverUrl();
  useCoverShownLine(background);
  const video = mediaItems[0];
  const block = getTextBlockLayout(!!facility);
  const second = getSecondLine(facility, subtitle);

  return (
    <Box
      data-testid="screensaver"
      position="relative"
      flex={1}
      overflow="hidden"
      backgroundImage={background ? cssUrl(background) : undefined}
      backgroundSize="cover"
      backgroundRepeat="no-repeat"
      backgroundPosition="center"
    >
      {showVideo && video?.url && <ScreensaverVideo media={video} />}
      <SView position="absolute" left={80} bottom={block.bottom} gap={block.gap} maxW={block.maxW}>
        <SText fontWeight="bold" fontSize={block.headerSize}>
          {getScreensaverHeader(facility, title)}
        </SText>
        {second.kind === "visitors" && (
          <SView direction="row" alignItems="center" gap={18}>
            <SIconCircle Icon={UsersIcon} />
            <SText fontWeight="bold" fontSize={30}>
              {second.text}
            </SText>
          </SView>
        )}
        {second.kind === "subtitle" && (
          <SText fontWeight="bold" fontSize={30}>
            {second.text}
          </SText>
        )}
        {block.showHelp && (
          <>
            <Divider />
            <SView direction="row" gap={30}>
              <SText fontWeight="bold" fontSize={30}>
                {helpText}
              </SText>
              <AnimatedHand />
            </SView>
          </>
        )}
      </SView>
    </Box>
  );
}
