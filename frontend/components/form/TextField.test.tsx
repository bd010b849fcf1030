import { fireEvent, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it } from "vitest";
import { renderWithKit } from "../overlays/renderWithKit";
import { TextField } from "./TextField";

const labelRow = () => screen.getByText("Header").closest("[data-label-row]")!;
const inError = () => screen.getByRole("textbox").getAttribute("aria-invalid") === "true";

describe("text field errors", () => {
  it.each<[string, Record<string, unknown>, (input: HTMLElement) => void, boolean]>([
    ["never focused", { required: true }, () => {}, false],
    ["required, left empty", { required: true }, (input) => { fireEvent.focus(input); fireEvent.blur(input); }, true],
    ["required, empty, then typed", { required: true }, (input) => {
      fireEvent.blur(input);
      fireEvent.change(input, { target: { value: "H" } });
    }, false],
    ["required, left with text", { required: true, defaultValue: "Hi" }, (input) => fireEvent.blur(input), false],
    ["not required, left empty", {}, (input) => fireEvent.blur(input), false],
    ["isError from the caller", { isError: true }, () => {}, true],
  ])("%s", (_name, props, act, expected) => {
    renderWithKit(<TextField label="Header" {...props} />);
    act(screen.getByRole("textbox"));
    expect(inError()).toBe(expected);
  });

  it("colours the label row only while in error", () => {
    renderWithKit(<TextField label="Header" required />);
    const before = getComputedStyle(labelRow()).color;
    fireEvent.blur(screen.getByRole("textbox"));
    const during = getComputedStyle(labelRow()).color;
    fireEvent.change(screen.getByRole("textbox"), { target: { value: "x" } });
    expect([during !== before, getComputedStyle(labelRow()).color]).toEqual([true, before]);
  });
});

describe("text field inputs", () => {
  it("renders an e-mail input for type email", () => {
    renderWithKit(<TextField type="email" placeholder="E-mail" />);
    expect(screen.getByPlaceholderText("E-mail")).toHaveAttribute("type", "email");
  });

  it("starts a password hidden, toggles it, and keeps the toggle out of the tab order", async () => {
    const user = userEvent.setup();
    renderWithKit(<TextField type="password" placeholder="Password" />);
    const input = screen.getByPlaceholderText("Password");
    expect(input).toHaveAttribute("type", "password");
    const toggle = screen.getByRole("button", { name: "Show password" });
    expect(toggle).toHaveAttribute("tabindex", "-1");
    await user.click(toggle);
    expect(input).toHaveAttribute("type", "text");
    expect(screen.getByRole("button", { name: "Hide password" })).toBeInTheDocument();
  });

  it("passes the change event and the ref to the input", () => {
    let seen = "";
    const ref = { current: null as HTMLInputElement | null };
    renderWithKit(<TextField ref={ref as never} onChange={(event) => (seen = event.target.value)} />);
    fireEvent.change(screen.getByRole("textbox"), { target: { value: "Ann" } });
    expect([seen, ref.current === screen.getByRole("textbox")]).toEqual(["Ann", true]);
  });

  it("renders a text area for isArea", () => {
    renderWithKit(<TextField isArea placeholder="Names" />);
    expect(screen.getByPlaceholderText("Names").tagName).toBe("TEXTAREA");
  });
});
