// A node's tap action: the layout it opens, the tool window behind it, the corner icon, and the
// size of the dialog that shows the opened layout.
import type { Action, ILayout, ITool } from "@/types/common";
import type { TemplateDocs } from "@/src/types";
import type { SIconValue } from "@/src/components/scaled/SIcon";
import { getStoredLayout, styleOf } from "./layoutNode";

/** The corner icon of an action node, by the action's `icon.type`. */
export const actionIcons: Readonly<Record<string, SIconValue>> = {
  arrow: "arrow-up-right",
  document: "document",
  globe: "globe-alt",
  more: "ellipsis-horizontal-circle",
  play: "play-circle",
  plus: "plus-circle",
  qr: "qr-code",
};

/** The icon name of an action, or none for an absent or unknown icon type. */
export function getActionIconName(action: Action | null | undefined): SIconValue | undefined {
  const type = action?.icon?.type;
  return typeof type === "string" && Object.hasOwn(actionIcons, type) ? actionIcons[type] : undefined;
}

/** The layout an action opens, looked up in the layout map directly. */
export const getActionTarget = (templateDocs: TemplateDocs | null | undefined, action: Action | null | undefined) =>
  getStoredLayout(templateDocs?.template?.layoutMap, action?.layoutKey);

/** The tool document of a target of kind tool, when the template documents hold it. */
export function getActionTool(templateDocs: TemplateDocs | null | undefined, target: ILayout | undefined): ITool | undefined {
  if (target?.type !== "tool" || !target.toolId) return undefined;
  return templateDocs?.tools?.find((tool) => tool?.id === target.toolId);
}

/** Dialog size in design units; an unset side lets the dialog fit its content. */
export interface ActionDimensions {
  height?: number | string;
  width?: number | string;
}

const defaultHeight = 800;
const defaultWidth = 1200;

const isSize = (value: unknown): value is number | string =>
  (typeof value === "number" && Number.isFinite(value) && value !== 0) || (typeof value === "string" && value !== "");
const isUnits = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value) && value > 0;

/** The target style's own sizes, unset where it has none. */
function asStored(height: unknown, width: unknown): ActionDimensions {
  const size: ActionDimensions = {};
  if (isSize(height)) size.height = height;
  if (isSize(width)) size.width = width;
  return size;
}

/**
 * The size of the layout in an action's dialog: the target's own height and width when it has
 * both; a media target sized by its file's proportions (a PDF at the default size); a tool at the
 * default size unless its style says otherwise; any other target at its style's sizes.
 */
export function getDefaultActionDimensions(
  action: Action | null | undefined,
  templateDocs: TemplateDocs | null | undefined,
): ActionDimensions {
  if (!templateDocs || !action) return { height: defaultHeight, width: defaultWidth };
  const target = getActionTarget(templateDocs, action);
  const { height, width } = styleOf(target?.style);
  if (isSize(height) && isSize(width)) return { height, width };

  if (target?.type === "media") {
    const media = templateDocs.media?.find((m) => m?.id === target.mediaId);
    if (!media) return asStored(height, width);
    if (media.type === "pdf") return { height: defaultHeight, width: defaultWidth };
    const dimensions = media.dimensions;
    // Proportions need both sides of the file; without them the style's sizes stand.
    if (!isUnits(dimensions?.width) || !isUnits(dimensions?.height)) return asStored(height, width);
    const ratio = dimensions.width / dimensions.height;
    if (isUnits(height)) return { height, width: height * ratio };
    if (isUnits(width)) return { height: width / ratio, width };
    const fitted = Math.min(defaultHeight, dimensions.height);
    if (fitted * ratio > defaultWidth) return { height: defaultWidth / ratio, width: defaultWidth };
    return { height: fitted, width: fitted * ratio };
  }

  if (target?.type === "tool") {
    return { height: isSize(height) ? height : defaultHeight, width: isSize(width) ? width : defaultWidth };
  }
  return asStored(height, width);
}
