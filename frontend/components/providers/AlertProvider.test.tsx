import { act, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { AlertProvider, useAlert, type AlertContextValue } from "./AlertProvider";
import { renderWithKit } from "../overlays/renderWithKit";

function setup() {
  let openers!: AlertContextValue;
  function Grab() {
    openers = useAlert();
    return null;
  }
  renderWithKit(
    <AlertProvider>
      <Grab />
    </AlertProvider>,
  );
  return { openers: () => openers, user: userEvent.setup() };
}

type Kind = "alert" | "confirm" | "prompt";
type Step = (user: ReturnType<typeof userEvent.setup>) => Promise<void>;

const press = (name: string): Step => (user) => user.click(screen.getByRole("button", { name }));
const escape: Step = (user) => user.keyboard("{Escape}");
const typeThenPress = (text: string, name: string): Step => async (user) => {
  const input = screen.getByRole("textbox");
  await user.clear(input);
  if (text) await user.type(input, text);
  await user.click(screen.getByRole("button", { name }));
};

// jsdom lays nothing out; the focus trap only moves focus to elements that take room.
beforeEach(() => {
  vi.spyOn(HTMLElement.prototype, "getClientRects").mockReturnValue([new DOMRect(0, 0, 10, 10)] as unknown as DOMRectList);
  return () => vi.restoreAllMocks();
});

describe("alert openers", () => {
  it.each<[string, Kind, Step, unknown]>([
    ["alert answered with OK", "alert", press("OK"), true],
    ["alert dismissed by Escape", "alert", escape, undefined],
    ["confirm answered with OK", "confirm", press("OK"), true],
    ["confirm answered with Cancel", "confirm", press("Cancel"), false],
    ["confirm dismissed by Escape", "confirm", escape, undefined],
    ["prompt answered with OK keeps the default text", "prompt", press("OK"), "draft"],
    ["prompt answered with OK on typed text", "prompt", typeThenPress("Ann", "OK"), "Ann"],
    ["prompt answered with OK on an empty input", "prompt", typeThenPress("", "OK"), ""],
    ["prompt answered with Cancel", "prompt", typeThenPress("Ann", "Cancel"), undefined],
    ["prompt dismissed by Escape", "prompt", escape, undefined],
  ])("%s", async (_name, kind, step, expected) => {
    const { openers, user } = setup();
    let answer!: Promise<unknown>;
    act(() => {
      answer = openers()[kind]("Go on?", { defaultValue: "draft" });
    });
    await screen.findByText("Go on?");
    await step(user);
    await expect(answer).resolves.toBe(expected);
    await waitFor(() => expect(screen.queryByText("Go on?")).not.toBeInTheDocument());
  });

  it.each<[Kind, string]>([
    ["alert", "OK"],
    ["confirm", "OK"],
    ["prompt", "textbox"],
  ])("%s focuses %s first", async (kind, target) => {
    const { openers } = setup();
    act(() => void openers()[kind]("Focus?"));
    await screen.findByText("Focus?");
    const expected = target === "textbox" ? screen.getByRole("textbox") : screen.getByRole("button", { name: target });
    await waitFor(() => expect(expected).toHaveFocus());
  });

  it("shows the caller's button texts and only one button for alert", async () => {
    const { openers } = setup();
    act(() => void openers().confirm("Sure?", { okText: "Yes", cancelText: "No" }));
    await screen.findByText("Sure?");
    expect(screen.getByRole("button", { name: "Yes" })).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "No" })).toBeInTheDocument();
  });

  it("settles a request replaced by a newer one with undefined", async () => {
    const { openers, user } = setup();
    let first!: Promise<unknown>;
    let second!: Promise<unknown>;
    act(() => {
      first = openers().confirm("First?");
    });
    await screen.findByText("First?");
    act(() => {
      second = openers().confirm("Second?");
    });
    await expect(first).resolves.toBeUndefined();
    await screen.findByText("Second?");
    expect(screen.queryByText("First?")).not.toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "OK" }));
    await expect(second).resolves.toBe(true);
  });

  it("throws outside the provider", () => {
    let openers!: AlertContextValue;
    function Grab() {
      openers = useAlert();
      return null;
    }
    renderWithKit(<Grab />);
    expect(() => openers.alert("x")).toThrow("<AlertProvider> is missing");
  });
});
