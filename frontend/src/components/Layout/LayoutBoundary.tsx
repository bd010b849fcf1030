import { Component, type ErrorInfo, type ReactNode } from "react";
import type { LayoutStyle } from "@/types/common";
import { SView } from "@/src/components/scaled/SView";
import { getLayoutBoxStyle } from "@/src/utils/layoutStyle";

interface Props {
  keyPath: string;
  /** The entry's passed style: the empty area keeps its size. */
  style?: LayoutStyle;
  children: ReactNode;
}

/**
 * Around each entry node (a result, the shortcut overlay, an action dialog): a stored layout that
 * fails to draw leaves an empty area in its place instead of taking the whole page down.
 */
export class LayoutBoundary extends Component<Props, { failed: boolean }> {
  state = { failed: false };

  static getDerivedStateFromError() {
    return { failed: true };
  }

  componentDidCatch(error: unknown, _info: ErrorInfo) {
    console.error(`Layout ${this.props.keyPath} could not be drawn:`, error);
  }

  render() {
    if (!this.state.failed) return this.props.children;
    const { h, w, maxH, maxW, flexGrow } = getLayoutBoxStyle(this.props.style, undefined);
    return <SView h={h} w={w} maxH={maxH} maxW={maxW} flexGrow={flexGrow} data-layout-failed={this.props.keyPath} />;
  }
}
