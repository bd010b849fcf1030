// Conversion of design-unit props into CSS lengths at a scale factor (pixels per design unit).
// Pure: the hook `useScaleProps` applies it with the current scale.

const ALWAYS = ["gap", "m", "mt", "mr", "mb", "ml", "mx", "my", "p", "pt", "pr", "pb", "pl", "px", "py"] as const;
const NON_ZERO = ["borderRadius", "borderWidth"] as const;
const LENGTHS = ["h", "w", "minH", "minW", "maxH", "maxW", "top", "right", "bottom", "left"] as const;

type Always = (typeof ALWAYS)[number];
type NonZero = (typeof NON_ZERO)[number];
type Length = (typeof LENGTHS)[number];

/** The design-unit props every scaled primitive accepts. */
export type DefaultScaleProps = { fontSize?: number } & { [K in Always | NonZero]?: number } & {
  [K in Length]?: number | string;
};

/** Props removed from a wrapped component's props: scaled primitives size with the short forms. */
type Replaced =
  | "border" | "flexDir" | "flexDirection" | "fontSize" | "height" | "maxHeight" | "maxWidth"
  | "minHeight" | "minWidth" | "size" | "width" | keyof DefaultScaleProps;

export type ScaleProps<P> = Omit<P, Replaced> & DefaultScaleProps;

export type ScaledStyleProps = { fontSize: string } & Partial<Record<Always | NonZero | Length, string | number>>;

const SCALED = new Set<string>(["fontSize", ...ALWAYS, ...NON_ZERO, ...LENGTHS]);

export function px(units: number, scale: number): string {
  return `${units * scale}px`;
}

/** Splits props into converted design-unit style props (always with a font size) and the rest. */
export function convertScaleProps<P extends DefaultScaleProps>(
  props: P,
  scale: number,
): { styleProps: ScaledStyleProps; rest: Omit<P, keyof DefaultScaleProps> } {
  const styleProps: Record<string, string | number> = { fontSize: px(props.fontSize ?? 16, scale) };
  const rest: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(props)) {
    if (!SCALED.has(key)) {
      rest[key] = value;
      continue;
    }
    if (key === "fontSize" || value === undefined || value === null) continue;
    if ((NON_ZERO as readonly string[]).includes(key)) {
      if (value !== 0) styleProps[key] = typeof value === "number" ? px(value, scale) : value;
    } else {
      styleProps[key] = typeof value === "number" ? px(value, scale) : (value as string);
    }
  }
  return { styleProps: styleProps as ScaledStyleProps, rest: rest as Omit<P, keyof DefaultScaleProps> };
}
