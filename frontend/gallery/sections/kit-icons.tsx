import { Flex, Box } from "../../components/base";
import * as icons from "../../components/icons";
import { KitIcon } from "../../components/KitIcon";

export const title = "Kit interface icons";

const skip = new Set(["HeroIcon", "heroIcon", "kitIcon", "UserGroup"]);
const names = Object.keys(icons).filter((n) => !skip.has(n)).sort();

export default function KitIcons() {
  return (
    <Flex direction="column" gap="3">
      {(["solid", "outline"] as const).map((type) => (
        <Flex key={type} wrap="wrap" gap="2" data-testid={`icons-${type}`}>
          {names.map((name) => {
            const C = (icons as unknown as Record<string, React.ComponentType<{ type?: string; title?: string }>>)[name]!;
            return (
              <Box key={name} title={name} data-name={name}>
                <C type={type} />
              </Box>
            );
          })}
        </Flex>
      ))}
      <Flex gap="4" align="center" data-testid="icon-sizes">
        <icons.XMarkIcon data-testid="x-default" />
        <icons.XMarkIcon data-testid="x-lg" size="lg" />
        <icons.XMarkIcon data-testid="x-40" size="sm" fontSize={40} />
        <KitIcon data-testid="kit-default" type="stack" />
        <KitIcon data-testid="kit-wide" type="Stack" width={80} size={20} />
        <KitIcon data-testid="kit-black" type="badge-2" color="black" />
        <Box data-testid="kit-unknown"><KitIcon type="no-such-key" size={64} /></Box>
      </Flex>
    </Flex>
  );
}
