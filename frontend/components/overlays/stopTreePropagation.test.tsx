import { fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { stopTreePropagation, treeEventBarrier } from "./stopTreePropagation";

afterEach(() => vi.restoreAllMocks());

// The barrier relies on React checking `isPropagationStopped` while it walks the tree; an
// upgrade that stops doing so fails here first.
describe("tree event barrier", () => {
  it.each([
    ["click", fireEvent.click, "onClick"],
    ["pointer down", fireEvent.pointerDown, "onPointerDown"],
    ["mouse up", fireEvent.mouseUp, "onMouseUp"],
    ["touch start", fireEvent.touchStart, "onTouchStart"],
  ] as const)("keeps a %s out of the React ancestors but lets the document see it", (_name, fire, prop) => {
    const ancestor = vi.fn();
    const onDocument = vi.fn();
    const eventName = prop.slice(2).toLowerCase();
    document.addEventListener(eventName, onDocument);
    render(
      <div {...{ [prop]: ancestor }}>
        <button type="button" {...treeEventBarrier}>inside</button>
      </div>,
    );
    fire(screen.getByText("inside"));
    document.removeEventListener(eventName, onDocument);
    expect(ancestor).not.toHaveBeenCalled();
    expect(onDocument).toHaveBeenCalledTimes(1);
  });

  it("stops the tree from the handler's own node on, not before", () => {
    const calls: string[] = [];
    render(
      <div onClick={() => calls.push("ancestor")}>
        <div onClick={(event) => { calls.push("barrier"); stopTreePropagation(event); }}>
          <button type="button" onClick={() => calls.push("button")}>inside</button>
        </div>
      </div>,
    );
    fireEvent.click(screen.getByText("inside"));
    expect(calls).toEqual(["button", "barrier"]);
  });
});
