// Shared sizes and helpers of the kiosk page.
import { hasShellBridge } from "@/utils/shell";

/** Design sizes (design units) of the result layout area and the question area. */
export const VELTRANO_DIMENSIONS = {
  layout: { width: 1000, height: 704 },
  traits: { width: 1200, height: 450 },
} as const;

/** The attribute every kind of layout puts on its outer element. */
export function addLayoutTag(tag: string): { "data-layout": string } {
  return { "data-layout": tag };
}

/** True when the page runs inside the application shell; read once at module load. */
export const isDesktop: boolean = hasShellBridge();
