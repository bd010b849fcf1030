import "../../styles/shared.css";
import { system } from "./system";
import { withoutGlobalStyles } from "./globalSheet";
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

/** The system for the built pages (the kiosk, the tool header), whose HTML holds its global styles. */
export const pageSystem = withoutGlobalStyles(system);
