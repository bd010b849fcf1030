import { Flex, Box, Text } from "../../components/base";
import { KitIcon } from "../../components/KitIcon";
import keys from "../../components/KitIcon/kitIconKeys.json";

export const title = "Kit illustration icons";

/** Every illustration key at 48 px: the contact sheet. */
export default function KitIllustrations() {
  return (
    <Flex wrap="wrap" gap="2" data-testid="illustrations">
      {keys.map((key) => (
        <Flex key={key} direction="column" align="center" w="104px" h="84px" gap="1" data-key={key}>
          <Box color="white">
            <KitIcon type={key} />
          </Box>
          <Text fontSize="10px" textAlign="center" lineHeight="1.1" color="whiteAlpha.800">
            {key}
          </Text>
        </Flex>
      ))}
    </Flex>
  );
}
