export { KitIcon, type KitIconProps, type KitIconType } from "./KitIcon";
export { MakeSvg, type SvgProps } from "./MakeSvg";
