import { useMemo, type CSSProperties, type MouseEvent } from "react";
import "./SMarkdown.css";
import { MarkdownView } from "@/components/MarkdownEditor/MarkdownView";
import { useScale } from "@/src/components/providers/DimensionsProvider";
import { SView, type SViewProps } from "./SView";
import { useScaledTheme } from "./theme";

export type SMarkdownProps = {
  /** Stored markdown. */
  value?: string;
  bodySize?: number;
  baseWeight?: number | string;
  color?: string;
  noScroll?: boolean;
  containerProps?: SViewProps;
};

const HEADINGS = { h1: 54, h2: 42, h3: 32, h4: 24, h5: 14, h6: 12 } as const;

export type MarkdownLook = { bodySize: number; baseWeight?: number | string; color?: string; fontFamily: string; scale: number };

/**
 * The classes and custom properties of the visitor screens' markdown look: spacing 0.6 × body size;
 * a size s draws at s × scale pixels with a line height of (s + 0.4 × body size) × scale pixels.
 */
export function markdownLook({ bodySize, baseWeight, color, fontFamily, scale }: MarkdownLook): { className: string; style: CSSProperties } {
  const px = (units: number) => `${units * scale}px`;
  const style: Record<string, string> = {
    "--smd-font": fontFamily,
    "--smd-size": px(bodySize),
    "--smd-line": px(bodySize + 0.4 * bodySize),
    "--smd-spacing": px(0.6 * bodySize),
  };
  for (const [tag, s] of Object.entries(HEADINGS)) {
    style[`--smd-${tag}`] = px(s);
    style[`--smd-${tag}-line`] = px(s + 0.4 * bodySize);
  }
  const classes = ["s-markdown"];
  if (baseWeight !== undefined && baseWeight !== "") {
    classes.push("s-markdown-weighted");
    style["--smd-weight"] = String(baseWeight);
  }
  if (color) {
    classes.push("s-markdown-colored");
    style["--smd-color"] = color;
  }
  return { className: classes.join(" "), style: style as CSSProperties };
}

/** Links in visitor-facing text never navigate: a tap on one does nothing. */
function swallowLinkTaps(e: MouseEvent) {
  if ((e.target as Element | null)?.closest?.("a")) {
    e.preventDefault();
  }
}

/** Read-only markdown with sizes, spacing and weights in design units. */
export function SMarkdown({ value, bodySize = 18, baseWeight, color, noScroll, containerProps }: SMarkdownProps) {
  const scale = useScale();
  const { fontFamily } = useScaledTheme();
  const look = useMemo(() => markdownLook({ bodySize, baseWeight, color, fontFamily, scale }), [bodySize, baseWeight, color, fontFamily, scale]);
  const { className, style, ...viewProps } = containerProps ?? {};
  return (
    <SView
      overflow={noScroll ? "hidden" : "auto"}
      {...viewProps}
      className={className ? `${look.className} ${className}` : look.className}
      style={style ? { ...look.style, ...style } : look.style}
      onClickCapture={swallowLinkTaps}
    >
      <MarkdownView value={value} className="s-markdown-box" />
    </SView>
  );
}
