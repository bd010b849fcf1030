export type IconSize = "sm" | "md" | "lg";

const iconSizes: Record<IconSize, string> = { sm: "18px", md: "24px", lg: "32px" };

/** Maps an icon size key to pixels; any other value (number, CSS length, token) is returned unchanged. */
export function fromSize<T>(size: T): T | string {
  if (typeof size === "string" && Object.prototype.hasOwnProperty.call(iconSizes, size)) {
    return iconSizes[size as IconSize];
  }
  return size;
}
