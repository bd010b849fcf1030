import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { useState } from "react";
import { renderWithKit } from "@/components/overlays/renderWithKit";
import { TextFieldWithKeyboard } from "./TextFieldWithKeyboard";
import { pressKeys } from "./testing";

afterEach(cleanup);

function Field({ initial = "", onKeyboardClose }: { initial?: string; onKeyboardClose?: () => void }) {
  const [value, setValue] = useState(initial);
  return (
    <>
      <TextFieldWithKeyboard label="Header" value={value} onChange={setValue} onKeyboardClose={onKeyboardClose} />
      <output data-testid="value">{value}</output>
    </>
  );
}

// The field on the screen comes first; the keyboard panel mounts at the end of the body.
const field = () => document.querySelectorAll("input")[0] as HTMLInputElement;
const shown = () => screen.getByTestId("value").textContent;
const mode = () => document.querySelector("[data-keyboard-mode]")?.getAttribute("data-keyboard-mode");

async function openKeyboard() {
  fireEvent.click(field());
  await waitFor(() => expect(document.querySelector(".simple-keyboard [data-skbtn]")).not.toBeNull());
}

const press = pressKeys;

describe("typing on the on-screen keyboard", () => {
  it.each<[string, string, string[], string, string]>([
    ["an empty field starts each word with a capital", "", ["A", "b"], "Ab", "lower"],
    ["a space capitalises the next letter", "", ["A", "b", "{space}", "C"], "Ab C", "lower"],
    ["shift capitalises one letter", "x", ["{shift}", "Q", "q"], "xQq", "lower"],
    ["shift twice returns to lower case", "x", ["{shift}", "{shift}", "q"], "xq", "lower"],
    ["caps keeps capitals", "x", ["{lock}", "Q", "W"], "xQW", "caps"],
    ["after caps a space capitalises only the next letter", "x", ["{lock}", "Q", "{space}", "W", "e"], "xQ We", "lower"],
    ["caps from shift returns to lower case", "x", ["{shift}", "{lock}", "q"], "xq", "lower"],
    ["shift from caps returns to lower case", "x", ["{lock}", "{shift}", "q"], "xq", "lower"],
    ["backspace to nothing turns to shift", "ab", ["{bksp}", "{bksp}"], "", "shift"],
    [".com, tab and the at sign insert their characters", "a", [".com", "{tab}", "@"], "a.com\t@", "lower"],
    ["shifted symbols", "a", ["{shift}", "!", "1"], "a!1", "lower"],
  ])("%s", async (_name, initial, keys, text, finalMode) => {
    renderWithKit(<Field initial={initial} />);
    await openKeyboard();
    press(...keys);
    expect(shown()).toBe(text);
    expect(mode()).toBe(finalMode);
  });

  it("enter inserts nothing, closes the keyboard and keeps the mode for the next opening", async () => {
    const closed = vi.fn();
    renderWithKit(<Field initial="x" onKeyboardClose={closed} />);
    await openKeyboard();
    press("{lock}", "Q", "{enter}");
    expect(shown()).toBe("xQ");
    await waitFor(() => expect(document.querySelector(".simple-keyboard")).toBeNull());
    expect(closed).toHaveBeenCalledTimes(1);
    await openKeyboard();
    expect(mode()).toBe("caps");
    // The keyboard is made afresh with the value: the next key adds to it.
    press("W");
    expect(shown()).toBe("xQW");
  });

  it("opens on a non-empty value in lower case at first", async () => {
    renderWithKit(<Field initial="abc" />);
    await openKeyboard();
    expect(mode()).toBe("lower");
    expect(document.querySelector('.simple-keyboard [data-skbtn="q"]')).not.toBeNull();
  });

  it("shows the function keys' captions", async () => {
    renderWithKit(<Field initial="abc" />);
    await openKeyboard();
    const caption = (button: string) => document.querySelector(`.simple-keyboard [data-skbtn="${button}"]`)?.textContent;
    expect(["{bksp}", "{tab}", "{lock}", "{enter}", "{shift}"].map(caption)).toEqual(["backspace", "tab", "caps", "< enter", "shift"]);
    expect(caption("{space}")?.trim()).toBe("");
  });

  it("takes the focus away from the tapped field and shows the value in the panel's field", async () => {
    renderWithKit(<Field initial="abc" />);
    field().focus();
    await openKeyboard();
    expect(document.activeElement).not.toBe(field());
    const panelField = screen.getAllByDisplayValue("abc").find((el) => el !== field()) as HTMLInputElement;
    expect(panelField).toBeDefined();
    // Typing there replaces the keyboard's own text.
    fireEvent.change(panelField, { target: { value: "typed" } });
    expect(shown()).toBe("typed");
    press("s");
    expect(shown()).toBe("typeds");
  });

  it("keeps key presses in the panel's field from the rest of the page unless the caller handles them", async () => {
    const pageKeys = vi.fn();
    const ownKeys = vi.fn();
    function Both() {
      const [a, setA] = useState("a");
      const [b, setB] = useState("b");
      return (
        <div onKeyDown={pageKeys}>
          <TextFieldWithKeyboard value={a} onChange={setA} />
          <TextFieldWithKeyboard value={b} onChange={setB} onKeyDown={ownKeys} />
        </div>
      );
    }
    renderWithKit(<Both />);
    const [first, second] = [...document.querySelectorAll("input")];
    fireEvent.click(first);
    await waitFor(() => expect(screen.getAllByDisplayValue("a")).toHaveLength(2));
    fireEvent.keyDown(screen.getAllByDisplayValue("a")[1], { key: "x" });
    expect(pageKeys).not.toHaveBeenCalled();
    press("{enter}");
    await waitFor(() => expect(document.querySelector(".simple-keyboard")).toBeNull());

    fireEvent.click(second);
    await waitFor(() => expect(screen.getAllByDisplayValue("b")).toHaveLength(2));
    fireEvent.keyDown(screen.getAllByDisplayValue("b")[1], { key: "Enter" });
    expect(ownKeys).toHaveBeenCalledTimes(1);
    expect(pageKeys).toHaveBeenCalledTimes(1);
  });

  it("still takes typing from a hardware keyboard into the field itself", () => {
    renderWithKit(<Field initial="abc" />);
    fireEvent.change(field(), { target: { value: "abcd" } });
    expect(shown()).toBe("abcd");
  });
});
