// Hands an element to a forwarded ref of either kind, for components that also keep it themselves.
import type { Ref } from "react";

export function setRef<T>(ref: Ref<T> | undefined, value: T | null): void {
  if (typeof ref === "function") ref(value);
  else if (ref) (ref as { current: T | null }).current = value;
}
