import { Icon as LibIcon, type IconProps as LibIconProps } from "@chakra-ui/react";
import { forwardRef, type ComponentType, type SVGProps } from "react";
import { fromSize, type IconSize } from "../base/iconSize";
import { toPlainText } from "../base/plainStyle";
import "./HeroIcon.css";

export type HeroIconProps = Omit<LibIconProps, "children" | "as" | "size" | "fontSize"> & {
  size?: IconSize | number | string;
  fontSize?: IconSize | number | string;
  type?: "solid" | "outline";
};

export type SvgComponent = ComponentType<SVGProps<SVGSVGElement> & { ref?: React.Ref<SVGSVGElement> }>;

function toLength(value: string | number | undefined) {
  return typeof value === "number" ? `${value}px` : value;
}

/** Renders `Component` as the library's icon element, `fromSize(fontSize || size)` high and wide. */
export const HeroIcon = forwardRef<SVGSVGElement, HeroIconProps & { Component: SvgComponent }>(function HeroIcon(
  { Component, size = "md", fontSize, type: _type, ...rest },
  ref,
) {
  const length = toLength(fromSize(fontSize || size));
  // An icon whose props are all plain CSS values is the drawing itself with the library icon's
  // class and look, without runtime style sheets (a screen draws dozens of them at once).
  const plain = toPlainText({ h: length, w: length, ...rest });
  if (plain) {
    const { className, ...element } = plain.element;
    return (
      <Component
        ref={ref}
        focusable={false}
        aria-hidden="true"
        {...element}
        className={className ? `chakra-icon s-icon ${className}` : "chakra-icon s-icon"}
        style={plain.style}
      />
    );
  }
  return <LibIcon ref={ref} as={Component} height={length} width={length} {...rest} />;
});

/** An interface icon component drawing `solid` by default and `outline` when asked. */
export function heroIcon(name: string, solid: SvgComponent, outline: SvgComponent) {
  const C = forwardRef<SVGSVGElement, HeroIconProps>(function Icon({ type = "solid", ...rest }, ref) {
    return <HeroIcon ref={ref} Component={type === "outline" ? outline : solid} {...rest} />;
  });
  C.displayName = name;
  return C;
}

/** A kit drawing in the interface form: `type` is accepted and changes nothing. */
export function kitIcon(name: string, drawing: SvgComponent) {
  const C = forwardRef<SVGSVGElement, HeroIconProps>(function Icon({ type: _type, ...rest }, ref) {
    return <HeroIcon ref={ref} Component={drawing} {...rest} />;
  });
  C.displayName = name;
  return C;
}
