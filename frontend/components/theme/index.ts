import "../../styles/shared.css";
export { system, config } from "./system";
export { forceLight, forceDark, cssVariables } from "./forceMode";
export {
  palettes,
  black,
  borderRadiusMap,
  fontSizeMap,
  textStyleTable,
  buttonSizes,
  type Palette,
  type RadiusKey,
  type ButtonSize,
} from "./tokens";
