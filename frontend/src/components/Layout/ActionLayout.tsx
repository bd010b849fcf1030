import { useEffect, useRef, useState } from "react";
import type { ITool } from "@/types/common";
import { black } from "@/components/theme/tokens";
import { SDialog } from "@/src/components/scaled/SDialog";
import { useScale } from "@/src/components/providers/DimensionsProvider";
import { useVeltranoConfig } from "@/src/components/providers/VeltranoConfigProvider";
import { isDesktop } from "@/src/utils/helpers";
import { hideTool, initTool, isWebAddress, showTool } from "@/src/utils/toolUtils";
import {
  getActionTarget, getActionTool, getDefaultActionDimensions,
} from "@/src/utils/layoutActions";
import { childKeyPath, mergeStyles, refersBack, type LayoutNode } from "@/src/utils/layoutNode";
import { ActionIcon } from "./ActionIcon";
import { ChildLayout } from "./ChildLayout";
import { LayoutBoundary } from "./LayoutBoundary";
import { LayoutContainer } from "./LayoutContainer";
import { LayoutContent } from "./LayoutContent";
import { useLayoutMap, useParseText } from "./useLayout";

/** Size of a tool window in design units of the main page. */
const toolWindow = { width: 1200, height: 700 };

const reportToolError = (error: unknown) => console.error(error instanceof Error ? error.message : error);

/**
 * Inside the shell, asks for the hidden window of `tool` each time the node comes onto the
 * screen, and hides it when the node leaves. Resolves to the window's key once it is known.
 */
function useToolWindow(tool: ITool | undefined): string | undefined {
  const scale = useScale();
  const [key, setKey] = useState<string>();
  const shownKey = useRef<string>(undefined);
  const measured = scale > 0;
  const scaleAtSetUp = useRef(scale);
  scaleAtSetUp.current = scale;

  useEffect(() => {
    if (!isDesktop || !tool || !measured) return;
    let current = true;
    const s = scaleAtSetUp.current;
    initTool(tool, toolWindow.width * s, toolWindow.height * s).then(
      (resolved) => {
        if (!current) return;
        shownKey.current = resolved;
        setKey(resolved);
      },
      (error: unknown) => console.error("Tool window not set up:", error instanceof Error ? error.message : error),
    );
    return () => {
      current = false;
    };
  }, [tool, measured]);

  useEffect(() => () => {
    if (shownKey.current) hideTool(shownKey.current).catch(reportToolError);
  }, []);

  return key;
}

/** A node with an action: tapping it opens the target layout in a dialog, or the target's tool window. */
export function ActionLayout(node: LayoutNode) {
  const { templateDocs } = useVeltranoConfig();
  const layoutMap = useLayoutMap();
  const parse = useParseText();
  const action = node.action!;
  const target = getActionTarget(templateDocs, action);
  const tool = getActionTool(templateDocs, target);
  const toolKey = useToolWindow(tool);
  const [open, setOpen] = useState(false);
  // The dialog is made at the first tap and kept: a result holds several actions, and each closed
  // dialog would otherwise cost its whole machinery on every drawing of the result.
  const [dialogMade, setDialogMade] = useState(false);

  const run = () => {
    if (!tool) {
      setDialogMade(true);
      setOpen(true);
    } else if (isDesktop) {
      // Until its window is set up the tool cannot be shown; the tap does nothing.
      if (toolKey) showTool(toolKey).catch(reportToolError);
    } else if (isWebAddress(tool.url)) {
      window.open(tool.url, "_blank")?.focus();
    } else {
      console.warn("Tool not opened: its address is not http or https:", tool.url);
    }
  };

  const close = () => {
    setOpen(false);
    if (toolKey) hideTool(toolKey).catch(reportToolError);
  };

  const showsDialog = action.type === "dialog" && !tool;
  const title = showsDialog ? parse(action.title) : "";
  const dialogPath = childKeyPath(node.keyPath, action.layoutKey);
  const repeated = showsDialog && refersBack(layoutMap, node.keyPath, action.layoutKey);
  useEffect(() => {
    if (repeated) console.warn(`Layout ${dialogPath} is not drawn: layout ${action.layoutKey} already holds it`);
  }, [repeated, dialogPath, action.layoutKey]);

  return (
    <LayoutContainer style={node.style} type={node.type} keyPath={node.keyPath} onClick={run}>
      <LayoutContent {...node} />
      <ActionIcon action={action} />
      {showsDialog && dialogMade && (
        <SDialog
          open={open}
          modal={false}
          closeOnInteractOutside
          onClose={close}
          title={title || undefined}
          contentProps={{ bg: target?.type === "media" ? black : "#00000077" }}
        >
          {open && !repeated && (
            <LayoutBoundary key={dialogPath} keyPath={dialogPath}>
              <ChildLayout
                keyPath={dialogPath}
                playVideo={open}
                style={mergeStyles({ borderRadius: 0, ...getDefaultActionDimensions(action, templateDocs) }, action.layoutStyle)}
              />
            </LayoutBoundary>
          )}
        </SDialog>
      )}
    </LayoutContainer>
  );
}
