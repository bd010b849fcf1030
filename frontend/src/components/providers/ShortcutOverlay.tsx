// The layout the shortcut shows, over the template's default background.
import { Box } from "@/components/base";
import { cssUrl } from "@/utils/css";
import { Layout } from "@/src/components/Layout";
import { SView } from "@/src/components/scaled";
import { useDefaultBackground } from "@/src/components/trait-selection/useTraits";

export function ShortcutOverlay({ keyPath }: { keyPath: string }) {
  const background = useDefaultBackground();
  return (
    <Box
      data-testid="shortcut-overlay"
      position="absolute"
      inset={0}
      zIndex={1}
      display="flex"
      alignItems="center"
      justifyContent="center"
      backgroundImage={background ? cssUrl(background) : undefined}
      backgroundSize="cover"
      backgroundPosition="center"
      backgroundRepeat="no-repeat"
    >
      <SView gap={15}>
        <SView w={1000} h={700}>
          <Layout keyPath={keyPath} />
        </SView>
      </SView>
    </Box>
  );
}
