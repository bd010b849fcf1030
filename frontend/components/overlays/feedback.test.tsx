import { screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { LoaderCover } from "./LoaderCover";
import { Progress } from "./Progress";
import { renderWithKit } from "./renderWithKit";

describe("progress", () => {
  it.each([
    ["a value", { value: 40 }, "40%"],
    ["indeterminate", { isIndeterminate: true, value: 40 }, ""],
  ])("with %s shows %j", (_name, props, text) => {
    const { container } = renderWithKit(<Progress {...props} />);
    expect(container.querySelector("[data-part=value-text]")!.textContent).toBe(text);
  });
});

describe("loader cover", () => {
  it.each([
    ["shown with progress", { show: true, progress: 30 }, "loading"],
    ["shown without progress", { show: true }, "indeterminate"],
  ])("%s", (_name, props, state) => {
    const { container } = renderWithKit(
      <LoaderCover {...props}>
        <button>Covered</button>
      </LoaderCover>,
    );
    const cover = container.querySelector("[data-loader-cover]")!;
    expect(cover).not.toBeNull();
    const root = cover.querySelector("[data-part=root]")!;
    expect(root.getAttribute("data-state")).toBe(state);
  });

  it("adds nothing over the content while hidden", () => {
    const { container } = renderWithKit(
      <LoaderCover show={false}>
        <button>Covered</button>
      </LoaderCover>,
    );
    expect(container.querySelector("[data-loader-cover]")).toBeNull();
    expect(screen.getByRole("button", { name: "Covered" })).toBeInTheDocument();
  });
});
