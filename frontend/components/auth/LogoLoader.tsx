import { Image } from "@/components/base";
import { useColorMode } from "@/components/providers/ColorModeProvider";
import { Backdrop } from "./Backdrop";

/** The full-page product icon shown while the account state is not yet known. */
export function LogoLoader() {
  const light = useColorMode().theme === "light";
  return (
    <Backdrop justify="center" align="center" gap={14}>
      <Image
        src={light ? "/common/tessarine-icon-dark.svg" : "/common/tessarine-icon-light.svg"}
        alt="tessarine logo"
        height="200px"
      />
    </Backdrop>
  );
}
