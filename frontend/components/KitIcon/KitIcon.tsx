import { Component, memo, Suspense, lazy, type ComponentType, type ErrorInfo, type ReactNode } from "react";
import { Icon } from "../base/Icon";
import { toPascalCase } from "../../utils/helpers";
import type { SvgProps } from "./MakeSvg";
import type { KitIconType } from "./kitIconType";
import { drawingLoaders, placeholderDrawing } from "./table";

export type { KitIconType };

export interface KitIconProps extends SvgProps {
  type: KitIconType;
}

type Drawing = ComponentType<SvgProps>;

// One lazy component per drawing name, so each module is fetched at most once per page.
const lazyDrawings = new Map<string, Drawing>();

function drawingFor(name: string): Drawing {
  let drawing = lazyDrawings.get(name);
  if (!drawing) {
    const load = Object.hasOwn(drawingLoaders, name) ? drawingLoaders[name] : undefined;
    drawing = lazy(async () => {
      if (!load) throw new Error(`No illustration drawing named ${name}`);
      return { default: await load() };
    });
    lazyDrawings.set(name, drawing);
  }
  return drawing;
}

class KitIconBoundary extends Component<{ children: ReactNode }, { failed: boolean }> {
  state = { failed: false };
  static getDerivedStateFromError() {
    return { failed: true };
  }
  componentDidCatch(_error: unknown, _info: ErrorInfo) {
    console.error("Error loading KitIcon component");
  }
  render() {
    return this.state.failed ? <Icon>priority_high</Icon> : this.props.children;
  }
}

function Drawn({ type, ...props }: KitIconProps) {
  const Drawing = drawingFor(`${toPascalCase(type)}Icon`);
  return <Drawing {...props} />;
}

const Placeholder = placeholderDrawing;

function KitIconInner(props: KitIconProps) {
  return (
    <KitIconBoundary>
      <Suspense fallback={<Placeholder {...props} color="transparent" />}>
        <Drawn {...props} />
      </Suspense>
    </KitIconBoundary>
  );
}

/** An illustration drawing chosen by its key; failures end in the "priority_high" mark. */
export const KitIcon = memo(KitIconInner);
