import { fireEvent, render, screen } from "@testing-library/react";
import { ChakraProvider } from "@chakra-ui/react";
import { afterEach, describe, expect, it } from "vitest";
import { system } from "@/components/theme";
import { installFakeShell, type FakeShell } from "@/utils/shell/fake";
import { ToolHeader, getHeaderTitle, handleHeaderCloseButton } from "./ToolHeader";

let shell: FakeShell | undefined;
afterEach(() => {
  shell?.uninstall();
  window.history.replaceState(null, "", "/");
});

describe("ToolHeader", () => {
  it.each([
    ["plain", "?title=Loan%20calculator", "Loan calculator"],
    ["with &, # and %", `?title=${encodeURIComponent("Fees & #1 100%")}`, "Fees & #1 100%"],
    ["absent", "", ""],
  ])("shows a title %s exactly as written", (_name, search, title) => {
    expect(getHeaderTitle(search)).toBe(title);
  });

  it("hides its own tool window when the close button is tapped", async () => {
    shell = installFakeShell({ windowLabel: "abc123" });
    shell.windows.set("abc123", { visible: true, options: {} });
    window.history.replaceState(null, "", `/tool-header/?title=${encodeURIComponent("Fees & #1")}`);
    render(<ChakraProvider value={system}><ToolHeader /></ChakraProvider>);
    expect(screen.getByText("Fees & #1")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Close Fees & #1" }));
    await Promise.resolve();
    await Promise.resolve();
    expect(shell.callsOf("window.hide")).toEqual([{ label: "abc123" }]);
    expect(shell.windows.get("abc123")?.visible).toBe(false);
  });

  it("does nothing in the main window", async () => {
    shell = installFakeShell({ windowLabel: "main" });
    await handleHeaderCloseButton();
    expect(shell.calls).toEqual([]);
  });
});
