import { Button as LibButton, Flex, type ButtonProps as LibButtonProps, type SystemStyleObject } from "@chakra-ui/react";
import { forwardRef, type ReactElement, type ReactNode } from "react";
import type { ButtonSize, Palette } from "../theme/tokens";

export type ButtonVariant = "solid" | "outline" | "ghost" | "link";

export interface ButtonProps extends Omit<LibButtonProps, "variant" | "size"> {
  variant?: ButtonVariant;
  palette?: Palette;
  leftIcon?: ReactElement;
  rightIcon?: ReactElement;
  justify?: "center" | "space-between";
  size?: ButtonSize;
  children?: ReactNode;
}

type ModeValue = string | { base: string; _dark: string };

const noPaletteBorder = { base: "rgba(23, 23, 23, 0.2)", _dark: "rgba(255, 255, 255, 0.2)" };
const buttonShadow = "0px 1px 4px 0px rgba(0, 0, 0, 0.06)";

/** The kit's own colours of a button: resting and hover background, text, border and shadow. */
export function buttonColors(variant: ButtonVariant, palette: Palette | undefined, givenBg?: unknown) {
  let bg: ModeValue;
  if (givenBg !== undefined && givenBg !== null) bg = givenBg as ModeValue;
  else if (variant === "solid" && palette) bg = `${palette}.500`;
  else if (variant === "solid") bg = { base: "white", _dark: "rgba(255, 255, 255, 0.14)" };
  else if (variant === "outline" && !palette) bg = { base: "white", _dark: "rgba(255, 255, 255, 0.05)" };
  else bg = "transparent";

  let color: string;
  if (variant === "solid" && palette) color = "white";
  else if (palette) color = `${palette}.500`;
  else color = "colorPalette.contrast";

  let hoverBg: ModeValue;
  if (variant === "solid") hoverBg = palette ? `${palette}.700` : { base: "#FFFFFF88", _dark: "rgba(255, 255, 255, 0.24)" };
  else if (variant === "link") hoverBg = bg;
  else if (palette === "primary") hoverBg = "rgba(60, 75, 211, 0.03)";
  else if (palette) hoverBg = `${palette}.200`;
  else hoverBg = noPaletteBorder;

  const border =
    variant === "outline" ? { borderWidth: "1px", borderColor: palette ? `${palette}.500` : noPaletteBorder } : {};
  const shadow = variant === "solid" || variant === "outline" ? buttonShadow : "none";
  return { bg, color, hoverBg, border, shadow };
}

export const Button = forwardRef<HTMLButtonElement, ButtonProps>(function Button(
  {
    variant = "solid",
    palette,
    leftIcon,
    rightIcon,
    justify = "center",
    size = "md",
    children,
    bg: bgProp,
    background,
    backgroundColor,
    ...rest
  },
  ref,
) {
  const givenBg = bgProp ?? background ?? backgroundColor;
  const c = buttonColors(variant, palette, givenBg);
  const hover: SystemStyleObject = { bg: c.hoverBg as SystemStyleObject["bg"] };
  if (variant === "link") hover["& > .kit-button-label"] = { textDecoration: "underline" };
  return (
    <LibButton
      ref={ref}
      size={size as LibButtonProps["size"]}
      colorPalette={palette}
      bg={c.bg as LibButtonProps["bg"]}
      color={c.color}
      {...c.border}
      borderRadius="md"
      boxShadow={c.shadow}
      fontWeight="medium"
      justifyContent={justify}
      _hover={hover}
      // An open menu or popover trigger keeps its resting background.
      _expanded={{ bg: c.bg as SystemStyleObject["bg"] }}
      {...rest}
    >
      {leftIcon}
      {children !== undefined && children !== null && children !== false && (
        <Flex
          className="kit-button-label"
          overflow="hidden"
          fontWeight="semibold"
          flexGrow={justify === "space-between" ? 1 : undefined}
        >
          {children}
        </Flex>
      )}
      {rightIcon}
    </LibButton>
  );
});

export interface IconButtonProps extends Omit<ButtonProps, "leftIcon" | "rightIcon"> {
  "aria-label": string;
  icon: ReactElement;
}

/** A ghost button holding only an icon. */
export const IconButton = forwardRef<HTMLButtonElement, IconButtonProps>(function IconButton(
  { icon, size = "md", ...rest },
  ref,
) {
  return <Button ref={ref} variant="ghost" leftIcon={icon} gap={0} px="0.5rem" size={size} {...rest} />;
});
