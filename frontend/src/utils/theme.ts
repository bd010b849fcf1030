// The kiosk theme: fixed colours plus the workspace's accent colour and font family.
import { useMemo } from "react";
import type { WorkspaceBranding } from "@/types/common";

export type Theme = {
  color: {
    active: string;
    black: string;
    border: string;
    danger: string;
    good: string;
    primary: string;
    warn: string;
    white: string;
  };
  fontFamily: string;
};

export function makeTheme(branding?: WorkspaceBranding | null): Theme {
  return {
    color: {
      active: "#0099FF",
      black: "#404040",
      border: "rgba(255, 255, 255, 0.50)",
      danger: "#FF3300",
      good: "#00cc33",
      primary: branding?.color?.primary || "white",
      warn: "#FF6600",
      white: "#FFFFFF",
    },
    fontFamily: branding?.fontFamily || "Inter",
  };
}

/** The same object while the branding's content stays the same. */
export function useTheme(branding?: WorkspaceBranding | null): Theme {
  const primary = branding?.color?.primary;
  const fontFamily = branding?.fontFamily;
  return useMemo(() => makeTheme({ color: { primary }, fontFamily }), [primary, fontFamily]);
}
