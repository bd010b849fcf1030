// Design tokens of the kit: palettes, radii, font sizes, sizes and text styles.

export const palettes = {
  primary: {
    50: "#e8ecff", 100: "#e8ecff", 200: "#c0c5f6", 300: "#969fea", 400: "#6c79df",
    500: "#254FE5", 600: "#2a39bb", 700: "#202c93", 800: "#151f6a", 900: "#0a1342",
  },
  secondary: {
    50: "#adfff6", 100: "#7dfff0", 200: "#4dffea", 300: "#26ffe4", 400: "#15e6cb",
    500: "#00BBA5", 600: "#008071", 700: "#004e44", 800: "#001c18", 900: "#000c18",
  },
  warning: {
    50: "#fef6ea", 100: "#fcdcab", 200: "#f9ba5b", 300: "#ee8f00", 400: "#d58000",
    500: "#b46c00", 600: "#985b00", 700: "#7a4900", 800: "#673e00", 900: "#4b2d00",
  },
  danger: {
    50: "#FFEEF2", 100: "#ffe4eb", 200: "#fcb8c6", 300: "#f48c9f", 400: "#ed5e79",
    500: "#e73153", 600: "#ce1839", 700: "#a1112d", 800: "#73091f", 900: "#480312",
  },
} as const;

export const black = "#171717";

export type Palette = "primary" | "secondary" | "danger";

export enum borderRadiusMap {
  none = "0",
  xs = "5px",
  sm = "10px",
  base = "12px",
  md = "14px",
  lg = "18px",
  xl = "22px",
  "2xl" = "28px",
  "3xl" = "36px",
  full = "9999px",
}

export type RadiusKey = keyof typeof borderRadiusMap;

export enum fontSizeMap {
  xs = "12px",
  sm = "14px",
  md = "16px",
  lg = "18px",
  xl = "20px",
  "2xl" = "22px",
  "3xl" = "28px",
  "4xl" = "32px",
  "5xl" = "36px",
  "6xl" = "44px",
}

export const textStyleTable = {
  h1: { fontSize: "44px", fontWeight: "semibold", letterSpacing: "-1.2px" },
  h2: { fontSize: "36px", fontWeight: "semibold" },
  h3: { fontSize: "32px", fontWeight: "semibold", letterSpacing: "-1.6px" },
  h4: { fontSize: "28px", fontWeight: "semibold", letterSpacing: "-1.4px" },
  h5: { fontSize: "22px", fontWeight: "semibold", letterSpacing: "-1.1px" },
  h6: { fontSize: "20px", fontWeight: "semibold", letterSpacing: "-1px" },
  bodyLarge: { fontSize: "18px", fontWeight: "600", letterSpacing: "-0.32px" },
  bodyMedium: { fontSize: "16px", fontWeight: "semibold", letterSpacing: "-0.32px" },
  bodySmall: { fontSize: "14px", fontWeight: "semibold", letterSpacing: "-0.28px" },
  bodyXSmall: { fontSize: "12px", fontWeight: "500", letterSpacing: "-0.12px" },
} as const;

export const buttonSizes = {
  xs: { size: "1.5rem", fontSize: "12px", px: "0.5rem" },
  sm: { size: "2rem", fontSize: "12px", px: "0.75rem" },
  md: { size: "2.5rem", fontSize: "14px", px: "1rem" },
  lg: { size: "3rem", fontSize: "16px", px: "1.5rem" },
  xl: { size: "3.5rem", fontSize: "18px", px: "1.5rem" },
} as const;

export type ButtonSize = keyof typeof buttonSizes;
