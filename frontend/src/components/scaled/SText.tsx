import { forwardRef, useCallback, useEffect, useLayoutEffect, useRef, useState, type ReactNode } from "react";
import { Text, type TextProps } from "./kit";
import { useScale } from "@/src/components/providers/DimensionsProvider";
import { useScaleProps, type ScaleProps } from "./useScaleProps";
import { useScaledTheme } from "./theme";
import { cachedFontSizes, fontShorthand, getFitWidth, getFittedSize, joinText, type FitRequest } from "./SText.fit";
import { setRef } from "@/components/base/setRef";
import { onFontsLoaded } from "@/components/base/fontsLoaded";
import { toPlainText } from "@/components/base/plainStyle";

export type STextProps = Omit<ScaleProps<TextProps>, "children" | "lineHeight" | "fontWeight"> & {
  children?: ReactNode | string[];
  lineHeight?: number | string;
  fontWeight?: number | string;
  /** Fit the text into this many design units of width, or into its parent's width. */
  fitToWidth?: number | "100%";
  /** With `fitToWidth`: a height in design units, or "one-line". */
  fitToHeight?: number | "one-line";
  /** With `fitToWidth`: the smallest size in design units. */
  minFontSize?: number;
};

function contentWidth(el: HTMLElement | null | undefined): number | undefined {
  if (!el) return undefined;
  const style = getComputedStyle(el);
  return el.clientWidth - (parseFloat(style.paddingLeft) || 0) - (parseFloat(style.paddingRight) || 0);
}

/** Text sized in design units, in the theme's font; with `fitToWidth`, shrunk until it fits its box. */
export const SText = forwardRef<HTMLParagraphElement, STextProps>(function SText(
  { children, lineHeight = 1.1, fontWeight, fitToWidth, fitToHeight, minFontSize = 8, fontFamily: ownFamily, ...props },
  ref,
) {
  const { styleProps, rest } = useScaleProps(props);
  const scale = useScale();
  const theme = useScaledTheme();
  // Measured in the face it is drawn in.
  const fontFamily = (typeof ownFamily === "string" ? ownFamily : undefined) ?? theme.fontFamily;
  const own = useRef<HTMLParagraphElement | null>(null);
  const [fitted, setFitted] = useState<number | null>(null);
  const [, setFontTick] = useState(0);
  const awaitedFonts = useRef(new Set<string>());

  const setRefs = useCallback((el: HTMLParagraphElement | null) => {
    own.current = el;
    setRef(ref, el);
  }, [ref]);

  const text = joinText(children);
  const maxFontSize = props.fontSize ?? 16;

  // A face that arrives after a fit was made (the workspace's family, or Inter, joining the page
  // later) may draw the text wider or narrower than the face it was measured in: fit again.
  useEffect(() => {
    if (fitToWidth === undefined) return;
    return onFontsLoaded(() => {
      cachedFontSizes.clear();
      setFontTick((n) => n + 1);
    });
  }, [fitToWidth]);

  useLayoutEffect(() => {
    if (fitToWidth === undefined) return;
    const width = getFitWidth(fitToWidth, fitToWidth === "100%" ? contentWidth(own.current?.parentElement) : undefined, scale);
    if (width === null) return;
    const req: FitRequest = {
      text,
      maxFontSize,
      minFontSize,
      width,
      height: typeof fitToHeight === "number" ? fitToHeight : undefined,
      oneLine: fitToHeight === "one-line",
      fontFamily,
      fontWeight,
      lineHeight,
    };
    const { size, cached } = getFittedSize(req);
    if (size === null) return;
    if (size !== fitted) setFitted(size);
    const font = fontShorthand(req);
    if (!cached && typeof document !== "undefined" && document.fonts?.load && !awaitedFonts.current.has(font)) {
      // Fit again, once, after the face the text is drawn in has loaded.
      awaitedFonts.current.add(font);
      document.fonts.load(font, text || "x").then(() => setFontTick((n) => n + 1), () => {});
    }
  });

  const fontSize = fitToWidth === undefined ? styleProps.fontSize : `${(fitted ?? 16) * scale}px`;
  const content = Array.isArray(children) ? text : children;
  // As SView: a text whose props are all plain CSS values is a plain paragraph (texts that clamp
  // keep the kit's text, which shows what is cut in a tooltip).
  const plain = toPlainText({ fontFamily, lineHeight, fontWeight, ...styleProps, fontSize, ...rest });
  if (plain) return <p ref={setRefs} {...plain.element} style={plain.style}>{content}</p>;
  return (
    <Text
      ref={setRefs}
      fontFamily={fontFamily}
      lineHeight={lineHeight}
      fontWeight={fontWeight}
      {...styleProps}
      fontSize={fontSize}
      {...rest}
    >
      {content}
    </Text>
  );
});
