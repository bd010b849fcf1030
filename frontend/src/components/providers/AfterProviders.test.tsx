import { describe, expect, it } from "vitest";
import { createContext, useContext, useEffect, useState, type ReactNode } from "react";
import { render, screen } from "@testing-library/react";
import { AfterProviders } from "./AfterProviders";

// A provider that learns its value in an effect, as the loading run does from answers at hand.
const Learnt = createContext("not yet");
function LearningProvider({ children }: { children: ReactNode }) {
  const [value, setValue] = useState("not yet");
  useEffect(() => setValue("known"), []);
  return <Learnt.Provider value={value}>{children}</Learnt.Provider>;
}

describe("AfterProviders", () => {
  it("shows the placeholder first; the children's first drawing has what the providers' effects found", async () => {
    const seen: string[] = [];
    function Logo() {
      seen.push("logo");
      return <p>logo</p>;
    }
    function Screen() {
      const value = useContext(Learnt);
      seen.push(value);
      return <p>{value}</p>;
    }
    const { container } = render(
      <LearningProvider>
        <AfterProviders placeholder={<Logo />}>
          <Screen />
        </AfterProviders>
      </LearningProvider>,
    );
    expect(await screen.findByText("known")).toBeInTheDocument();
    expect(seen).toEqual(["logo", "known"]);
    expect(container.textContent).toBe("known");
  });
});
