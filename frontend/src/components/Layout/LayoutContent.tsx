import type { LayoutTitle } from "@/types/common";
import { KitIcon } from "@/components/KitIcon";
import { SView } from "@/src/components/scaled/SView";
import { SText } from "@/src/components/scaled/SText";
import { SDivider } from "@/src/components/scaled/SDivider";
import { useScaledTheme } from "@/src/components/scaled/theme";
import { useScale } from "@/src/components/providers/DimensionsProvider";
import { hasTitleText, parsePadding } from "@/src/utils/layoutStyle";
import type { LayoutNode } from "@/src/utils/layoutNode";
import { LayoutSwitch } from "./LayoutSwitch";
import { useParseText } from "./useLayout";

/** The illustration before a title: black on a filled square with `iconFill`, else in the text colour. */
function TitleIcon({ icon, iconFill }: Pick<LayoutTitle, "icon" | "iconFill">) {
  const scale = useScale();
  const { color } = useScaledTheme();
  if (!icon) return null;
  if (!iconFill) return <KitIcon type={icon} size={`${24 * scale}px`} />;
  return (
    <SView
      h={24}
      w={24}
      flexShrink={0}
      alignItems="center"
      justifyContent="center"
      style={{ backgroundColor: iconFill === "primary" ? color.primary : iconFill }}
    >
      <KitIcon type={icon} size={`${18 * scale}px`} color="black" />
    </SView>
  );
}

/** A node's content: the kind's drawing, below a title row and a line when the node has a title. */
export function LayoutContent(node: LayoutNode) {
  const parse = useParseText();
  if (!hasTitleText(node.title)) return <LayoutSwitch {...node} />;
  const title = node.title!;
  return (
    <SView overflow="hidden" flexGrow={1} gap={8}>
      <SView gap={8} {...parsePadding(node, true)}>
        <SView direction="row" gap={8} alignItems="center">
          <TitleIcon icon={title.icon} iconFill={title.iconFill} />
          <SText fontSize={20} fontWeight="bold">{parse(title.text)}</SText>
        </SView>
        <SDivider />
      </SView>
      <LayoutSwitch {...node} />
    </SView>
  );
}
