// What the three pickers' menus share.
export const pickerMenuProps = {
  borderRadius: "sm",
  colorMode: "dark",
  variant: "outline",
  portal: true,
} as const;
