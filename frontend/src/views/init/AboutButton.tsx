// "About": a dialog with the product logo and the application's version.
import { Button, Flex, Image, Text, type ButtonProps } from "@/components/base";
import { InformationCircleIcon } from "@/components/icons";
import { Dialog } from "@/components/overlays/Dialog";
import { forceLight } from "@/components/theme";
import { appVersion } from "@/src/utils/appVersion";
import logoUrl from "@/src/assets/veltrano-logo.svg?no-inline";

export function AboutButton(props: ButtonProps) {
  return (
    <Dialog
      placement="center"
      // An empty title gives the dialog its close control without a heading.
      title=""
      trigger={
        <Button leftIcon={<InformationCircleIcon />} {...props}>
          About
        </Button>
      }
    >
      <Flex {...forceLight} direction="column" align="center" gap="40px" p="50px">
        <Image src={logoUrl} alt="" h="100px" />
        <Text>Version: {appVersion}</Text>
      </Flex>
    </Dialog>
  );
}
