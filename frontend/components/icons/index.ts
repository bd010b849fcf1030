export { HeroIcon, heroIcon, kitIcon, type HeroIconProps, type SvgComponent } from "./HeroIcon";
export * from "./heroicons";
export * from "./kitDrawings";
