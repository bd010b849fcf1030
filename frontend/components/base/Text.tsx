import { Text as LibText, type TextProps as LibTextProps } from "@chakra-ui/react";
import { forwardRef, useCallback, useEffect, useLayoutEffect, useRef, useState, type Ref } from "react";
import { onFontsLoaded } from "./fontsLoaded";
import { Tooltip, type TooltipProps } from "./Tooltip";
import { setRef } from "./setRef";

export interface TextProps extends LibTextProps {
  tooltipProps?: Partial<Omit<TooltipProps, "children">>;
}

/** A plain text, or with `truncate` / `lineClamp` a text that shows its whole content in a tooltip when cut. */
export const Text = forwardRef<HTMLParagraphElement, TextProps>(function Text({ tooltipProps, ...props }, ref) {
  if (props.truncate || props.lineClamp !== undefined) {
    return <TextWithTooltip ref={ref} tooltipProps={tooltipProps} {...props} />;
  }
  return <LibText ref={ref} {...props} />;
});

export function isTruncated(el: Pick<HTMLElement, "scrollWidth" | "clientWidth" | "scrollHeight" | "clientHeight">) {
  return el.scrollWidth > el.clientWidth || el.scrollHeight > el.clientHeight;
}

export const TextWithTooltip = forwardRef<HTMLParagraphElement, TextProps>(function TextWithTooltip(
  { tooltipProps, children, ...props },
  ref,
) {
  const [el, setEl] = useState<HTMLParagraphElement | null>(null);
  const [truncated, setTruncated] = useState(false);
  const attach = useCallback(
    (node: HTMLParagraphElement | null) => {
      setEl(node);
      setRef(ref, node);
    },
    [ref],
  );

  // Re-measure after every change of the children. The first measurement is the observer's, which
  // the page makes after its own layout: measuring here would lay the new screen out in the middle
  // of its commit, and again once the commit has changed it further.
  const measured = useRef<HTMLParagraphElement | null>(null);
  useLayoutEffect(() => {
    if (!el) return;
    const first = measured.current !== el;
    measured.current = el;
    if (first && typeof ResizeObserver !== "undefined") return;
    setTruncated(isTruncated(el));
  }, [el, children]);

  // And after every resize of the parent, from mount to unmount.
  useLayoutEffect(() => {
    const parent = el?.parentElement;
    if (!el || !parent || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => setTruncated(isTruncated(el)));
    observer.observe(parent);
    return () => observer.disconnect();
  }, [el]);

  // And once faces have loaded: the text may draw wider or narrower in the face it waited for.
  useEffect(() => {
    if (!el) return;
    return onFontsLoaded(() => setTruncated(isTruncated(el)));
  }, [el]);

  const text = (
    <LibText ref={attach} {...props}>
      {children}
    </LibText>
  );
  if (!truncated) return text;
  return (
    <Tooltip content={children} {...tooltipProps}>
      {text}
    </Tooltip>
  );
});
