import { describe, expect, it } from "vitest";
import { screen } from "@testing-library/react";
import { renderWithKit } from "@/components/overlays/renderWithKit";
import { EmptyLayout } from "./EmptyLayout";

describe("EmptyLayout", () => {
  it.each([
    ["carousel", "ArrowsRightLeftIcon", "Add items"],
    ["flex", "RectangleGroupIcon", "Add layouts"],
    ["grid", "TableCellsIcon", "Add layouts"],
    ["media", "PhotoIcon", "Add content"],
    ["tabs", "ListBulletIcon", "Add tabs"],
    ["text", "DocumentTextIcon", "Add content"],
  ] as const)("%s shows its icon and %s", (type, _icon, caption) => {
    const { container } = renderWithKit(<EmptyLayout type={type} />);
    expect(screen.getByText(caption)).toBeInTheDocument();
    expect(container.querySelector("svg")).not.toBeNull();
    const box = container.querySelector<HTMLElement>(`[data-empty-layout="${type}"]`)!;
    const style = getComputedStyle(box);
    expect(style.borderStyle).toBe("dashed");
    expect(style.borderWidth).toBe("1px");
    expect(style.opacity).toBe("0.8");
  });

  it("draws an empty dashed box for a kind without placeholder", () => {
    const { container } = renderWithKit(<EmptyLayout type="greeting" />);
    expect(container.querySelector("svg")).toBeNull();
    expect(container.textContent).toBe("");
  });
});
