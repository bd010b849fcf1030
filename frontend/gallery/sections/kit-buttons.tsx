import { Box, Button, Flex, IconButton, Icon, Text, Tooltip, Panel } from "../../components/base";
import { forceLight } from "../../components/theme";
import type { ButtonVariant } from "../../components/base";
import type { Palette } from "../../components/theme";

export const title = "Kit buttons";

const variants: ButtonVariant[] = ["solid", "outline", "ghost", "link"];
const palettes: (Palette | undefined)[] = [undefined, "primary", "secondary", "danger"];

function Matrix() {
  return (
    <Flex direction="column" gap="2">
      {variants.map((variant) => (
        <Flex key={variant} gap="2" align="center">
          {palettes.map((palette) => (
            <Button key={palette ?? "none"} data-testid={`btn-${variant}-${palette ?? "none"}`} variant={variant} palette={palette}>
              {variant} {palette ?? "plain"}
            </Button>
          ))}
        </Flex>
      ))}
    </Flex>
  );
}

export default function KitButtons() {
  return (
    <Flex direction="column" gap="4">
      <Box data-testid="dark-matrix" p="4">
        <Matrix />
      </Box>
      <Box data-testid="light-matrix" p="4" bg="white" {...forceLight}>
        <Matrix />
      </Box>
      <Flex gap="2" align="center" p="4">
        <Button data-testid="btn-done" backgroundColor="white" color="black">Done</Button>
        <IconButton data-testid="icon-button" aria-label="Close" icon={<Icon>close</Icon>} />
        {(["xs", "sm", "md", "lg", "xl"] as const).map((size) => (
          <Button key={size} data-testid={`btn-size-${size}`} size={size}>Size {size}</Button>
        ))}
        <Button data-testid="btn-expanded" aria-expanded="true" data-state="open">Open menu</Button>
        <Button data-testid="btn-expanded-primary" palette="primary" aria-expanded="true" data-state="open">Open</Button>
        <Button data-testid="btn-justify" justify="space-between" w="200px" rightIcon={<Icon size="sm">check</Icon>}>Spread</Button>
      </Flex>
      <Flex gap="4" p="4" align="center">
        <Tooltip content="Tooltip text" >
          <Button data-testid="tooltip-trigger">Hover me</Button>
        </Tooltip>
        <Box data-testid="clamp-box" w="300px" bg="whiteAlpha.100">
          <Text data-testid="clamp-text" lineClamp={1}>A text that fits until its parent shrinks</Text>
        </Box>
        <Icon data-testid="icon-default">add</Icon>
        <Panel p="4" data-testid="panel"><Text textStyle="bodySmall">Panel</Text></Panel>
      </Flex>
    </Flex>
  );
}
