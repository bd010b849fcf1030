// The style props of a box that the design system would pass through to CSS unchanged, as an inline
// style: boxes that use only those draw as plain elements, without runtime style sheets.
import type { CSSProperties } from "react";

/** A CSS length as written (no design token): "12.5px", "100%", "0", "auto" ... */
const LENGTH = /^(-?(\d+\.?\d*|\.\d+)(px|%|vh|vw|em|rem)|0|auto|none|fit-content|max-content|min-content)$/;
const KEYWORD = /^[a-z]+(-[a-z]+)*$/;
const NUMBER = /^-?(\d+\.?\d*|\.\d+)$/;
const BORDER = /^(\d+\.?\d*|\.\d+)px (solid|dashed|dotted) (#[0-9a-f]{3,8}|rgba?\([\d\s.,%]+\))$/i;
const TOKEN_TRANSITIONS = new Set(["all", "common", "colors", "opacity", "position", "backgrounds", "size", "shadow", "transform"]);
// Colours are left to the design system: named colours are its tokens.
const GRADIENT = /^(linear|radial)-gradient\(/;
const FILTER = /^(blur|brightness|contrast|saturate)\([^)]*\)$/;

/** A prop's CSS property, whether a value can be written as it is, and (for tokens) what it is written as. */
type Rule = [css: keyof CSSProperties, accepts: (value: unknown) => boolean, write?: (value: unknown) => unknown];

const isLength = (value: unknown) => (typeof value === "string" && LENGTH.test(value)) || value === 0;
const isKeyword = (value: unknown) => typeof value === "string" && KEYWORD.test(value);
const isNumber = (value: unknown) => (typeof value === "number" && Number.isFinite(value)) || (typeof value === "string" && NUMBER.test(value));
const isFlex = (value: unknown) => isNumber(value) || (typeof value === "string" && /^(\d+ \d+ (\d+\.?\d*(px|%)|auto|0)|none|auto)$/.test(value));
const isBorder = (value: unknown) => typeof value === "string" && BORDER.test(value);
const isTransition = (value: unknown) => typeof value === "string" && !TOKEN_TRANSITIONS.has(value) && /^[a-z-]+ \d+m?s( [a-z-]+)?$/.test(value);
const isGradient = (value: unknown) => typeof value === "string" && GRADIENT.test(value);
const isFilter = (value: unknown) => typeof value === "string" && FILTER.test(value);

// The two colour tokens below are written as the design system writes them (its own custom
// properties); hex and rgb() colours are plain CSS; every other name is a palette token.
const COLOR_TOKENS = new Set(["white", "black"]);
const COLOR = /^(#[0-9a-f]{3,8}|rgba?\([\d\s.,%]+\))$/i;
const isColor = (value: unknown) => typeof value === "string" && (COLOR.test(value) || COLOR_TOKENS.has(value));
const writeColor = (value: unknown) => (typeof value === "string" && COLOR_TOKENS.has(value) ? `var(--chakra-colors-${value})` : value);
const isBackground = (value: unknown) => isColor(value) || isGradient(value);

const RULES: Record<string, Rule> = {
  fontSize: ["fontSize", isLength],
  gap: ["gap", isLength],
  m: ["margin", isLength], mt: ["marginTop", isLength], mr: ["marginRight", isLength], mb: ["marginBottom", isLength],
  ml: ["marginLeft", isLength], mx: ["marginInline", isLength], my: ["marginBlock", isLength],
  p: ["padding", isLength], pt: ["paddingTop", isLength], pr: ["paddingRight", isLength], pb: ["paddingBottom", isLength],
  pl: ["paddingLeft", isLength], px: ["paddingInline", isLength], py: ["paddingBlock", isLength],
  h: ["height", isLength], w: ["width", isLength], minH: ["minHeight", isLength], minW: ["minWidth", isLength],
  maxH: ["maxHeight", isLength], maxW: ["maxWidth", isLength],
  top: ["top", isLength], right: ["right", isLength], bottom: ["bottom", isLength], left: ["left", isLength], inset: ["inset", isLength],
  borderRadius: ["borderRadius", isLength], borderWidth: ["borderWidth", isLength],
  direction: ["flexDirection", isKeyword], flexDirection: ["flexDirection", isKeyword],
  align: ["alignItems", isKeyword], alignItems: ["alignItems", isKeyword], alignSelf: ["alignSelf", isKeyword],
  justify: ["justifyContent", isKeyword], justifyContent: ["justifyContent", isKeyword],
  wrap: ["flexWrap", isKeyword], flexWrap: ["flexWrap", isKeyword],
  grow: ["flexGrow", isNumber], flexGrow: ["flexGrow", isNumber], shrink: ["flexShrink", isNumber], flexShrink: ["flexShrink", isNumber],
  basis: ["flexBasis", isLength], flexBasis: ["flexBasis", isLength], flex: ["flex", isFlex],
  overflow: ["overflow", isKeyword], overflowX: ["overflowX", isKeyword], overflowY: ["overflowY", isKeyword],
  position: ["position", isKeyword], display: ["display", isKeyword], textAlign: ["textAlign", isKeyword],
  cursor: ["cursor", isKeyword], pointerEvents: ["pointerEvents", isKeyword], userSelect: ["userSelect", isKeyword],
  zIndex: ["zIndex", isNumber], opacity: ["opacity", isNumber],
  border: ["border", isBorder], borderTop: ["borderTop", isBorder], borderRight: ["borderRight", isBorder],
  borderBottom: ["borderBottom", isBorder], borderLeft: ["borderLeft", isBorder],
  transition: ["transition", isTransition],
  backgroundImage: ["backgroundImage", isGradient],
  bg: ["background", isBackground, writeColor], background: ["background", isBackground, writeColor],
  bgColor: ["backgroundColor", isColor, writeColor], backgroundColor: ["backgroundColor", isColor, writeColor],
  color: ["color", isColor, writeColor],
  backdropFilter: ["backdropFilter", isFilter],
};

// Text: the weights below are tokens the design system writes as its own custom properties, so they
// are written the same; any other token keeps its text in the design system.
const WEIGHT_TOKENS = new Set(["thin", "extralight", "light", "normal", "medium", "semibold", "bold", "extrabold", "black"]);
const FONT_TOKENS = new Set(["body", "heading", "mono"]);

const isWeight = (value: unknown) => isNumber(value) || (typeof value === "string" && WEIGHT_TOKENS.has(value));
const writeWeight = (value: unknown) => (typeof value === "string" && WEIGHT_TOKENS.has(value) ? `var(--chakra-font-weights-${value})` : value);
const isFamily = (value: unknown) => typeof value === "string" && value !== "" && !FONT_TOKENS.has(value) && !/[;{}()]/.test(value);

const TEXT_RULES: Record<string, Rule> = {
  ...RULES,
  fontFamily: ["fontFamily", isFamily],
  lineHeight: ["lineHeight", (value) => isNumber(value) || isLength(value)],
  fontWeight: ["fontWeight", isWeight, writeWeight],
};

/** Props a plain element takes as they are. */
const isElementProp = (key: string) =>
  key === "children" || key === "className" || key === "id" || key === "role" || key === "title" || key === "tabIndex" ||
  key.startsWith("data-") || key.startsWith("aria-") || /^on[A-Z]/.test(key);

// Shorthands go first, so a longhand given beside one wins, as in the design system's own rules.
const SHORTHANDS = new Set(["flex", "m", "mx", "my", "p", "px", "py", "inset", "border", "overflow", "bg", "background"]);

/**
 * The inline style and element props of a box, or null when any prop needs the design system (a
 * token, a colour, a condition, responsive values, `css` ...). A `style` given is laid over last.
 */
export function toPlainBox(props: Record<string, unknown>, rules: Record<string, Rule> = RULES): { style: CSSProperties; element: Record<string, unknown> } | null {
  const first: Record<string, unknown> = {};
  const then: Record<string, unknown> = {};
  const element: Record<string, unknown> = {};
  let own: CSSProperties | undefined;
  for (const [key, value] of Object.entries(props)) {
    if (value === undefined || value === null) continue;
    const rule = Object.hasOwn(rules, key) ? rules[key] : undefined;
    if (rule) {
      if (!rule[1](value)) return null;
      const into = SHORTHANDS.has(key) ? first : then;
      delete into[rule[0]];
      into[rule[0]] = rule[2] ? rule[2](value) : value;
      if (key === "backdropFilter") into.WebkitBackdropFilter = value;
    } else if (key === "style") {
      own = value as CSSProperties;
    } else if (isElementProp(key)) {
      element[key] = value;
    } else {
      return null;
    }
  }
  return { style: { ...first, ...then, ...own } as CSSProperties, element };
}

/** As `toPlainBox`, for a text: its font family, line height, weight and colour too. */
export function toPlainText(props: Record<string, unknown>): { style: CSSProperties; element: Record<string, unknown> } | null {
  return toPlainBox(props, TEXT_RULES);
}
