import { describe, expect, it, vi } from "vitest";
import { renderHook } from "@testing-library/react";

const mode = vi.hoisted(() => ({ theme: "light" as string }));
vi.mock("../providers/ColorModeProvider", () => ({ useColorMode: () => ({ theme: mode.theme }) }));

import { usePanelProps } from "./Panel";

describe("usePanelProps", () => {
  it.each([
    ["light", "md", "rgba(255, 255, 255, 0.54)", "14px", false],
    ["dark", "3xl", "rgba(255, 255, 255, 0.10)", "36px", true],
  ])("in %s mode with radius %s", (theme, radius, bg, px, framed) => {
    mode.theme = theme;
    const { result } = renderHook(() => usePanelProps(radius as "md" | "3xl"));
    expect(result.current).toMatchObject({ bg, borderRadius: px, backdropFilter: "blur(40px)", flexDirection: "column" });
    expect("_before" in result.current).toBe(framed);
  });
});
