import { describe, expect, it, vi } from "vitest";
import { act, render, screen } from "@testing-library/react";
import { useEffect, type ReactElement } from "react";
import { lazyView } from "./lazyView";

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}

describe("lazyView", () => {
  it("draws nothing until its module arrives, then the component with its props", async () => {
    const module = deferred<(props: { name: string }) => ReactElement>();
    const View = lazyView(() => module.promise);
    await act(async () => render(<View name="attract" />));
    expect(document.body.textContent).toBe("");
    await act(async () => module.resolve(({ name }) => <p>{name}</p>));
    expect(await screen.findByText("attract")).toBeInTheDocument();
  });

  it("once preloaded draws in the first render, and loads its module once", async () => {
    const load = vi.fn(async () => () => <p>questions</p>);
    const View = lazyView(load);
    await View.preload();
    render(<View />);
    expect(screen.getByText("questions")).toBeInTheDocument();
    await View.preload();
    expect(load).toHaveBeenCalledTimes(1);
  });

  it("keeps the component mounted when it is drawn again after its module arrived", async () => {
    const mounts = vi.fn();
    const module = deferred<(props: { step: number }) => ReactElement>();
    const View = lazyView(() => module.promise);
    const { rerender } = await act(async () => render(<View step={1} />));
    await act(async () =>
      module.resolve(function Step({ step }) {
        useEffect(() => mounts(), []);
        return <p>step {step}</p>;
      }),
    );
    await screen.findByText("step 1");
    rerender(<View step={2} />);
    expect(screen.getByText("step 2")).toBeInTheDocument();
    expect(mounts).toHaveBeenCalledTimes(1);
  });
});
