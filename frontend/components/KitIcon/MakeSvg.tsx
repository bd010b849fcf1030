import { forwardRef, type SVGProps } from "react";

export interface SvgProps extends SVGProps<SVGSVGElement> {
  /** Pixels or a CSS length; 48 unless given. */
  size?: number | string;
}

/** The frame of every illustration drawing; every prop given replaces the frame's defaults. */
export const MakeSvg = forwardRef<SVGSVGElement, SvgProps>(function MakeSvg({ size = 48, height, width, ...rest }, ref) {
  return (
    <svg
      ref={ref}
      xmlns="http://www.w3.org/2000/svg"
      height={height ?? size}
      width={width ?? size}
      fill="currentColor"
      stroke="currentColor"
      viewBox="0 0 24 24"
      {...rest}
    />
  );
});
