import { afterEach, describe, expect, it, vi } from "vitest";
import { act, waitFor } from "@testing-library/react";
import { createRef } from "react";
import type { MDXEditorMethods } from "@mdxeditor/editor";
import { MarkdownEditor } from "./MarkdownEditor";
import { renderWithKit } from "@/components/overlays/renderWithKit";
import { configure } from "@testing-library/react";

// Lazily loaded libraries can take a while on a busy machine.
configure({ asyncUtilTimeout: 10_000 });

const content = () => document.querySelector<HTMLElement>(".mdxeditor-contenteditable");

afterEach(() => vi.useRealTimers());

describe("MarkdownEditor", () => {
  it("read-only shows the stored text with headings and lists and no toolbar", async () => {
    renderWithKit(<MarkdownEditor readOnly value={"# Welcome<br><br><br>- one\n- two"} />);
    await waitFor(() => expect(content()?.querySelector("h1")?.textContent).toBe("Welcome"));
    expect(content()!.querySelectorAll("li")).toHaveLength(2);
    expect(content()!.getAttribute("contenteditable")).toBe("false");
    expect(document.querySelector(".mdxeditor-toolbar")).toBeNull();
  });

  it("read-only leaves out a snippet reference that nothing filled", async () => {
    renderWithKit(<MarkdownEditor readOnly value="Before {{content|missing}} after" />);
    await waitFor(() => expect(content()?.textContent).toContain("Before"));
    expect(content()!.textContent).not.toContain("content");
    expect(content()!.textContent).not.toContain("{");
  });

  it("editable draws its border and toolbar", async () => {
    const { container } = renderWithKit(<MarkdownEditor value="Text" />);
    await waitFor(() => expect(document.querySelector(".mdxeditor-toolbar")).not.toBeNull());
    expect((container.firstElementChild as HTMLElement).style.border || getComputedStyle(container.firstElementChild!).border).toContain("1px solid");
  });

  it("replaces its text when the stored value changes to something else", async () => {
    const ref = createRef<MDXEditorMethods>();
    const { rerender } = renderWithKit(<MarkdownEditor ref={ref} readOnly value="First" />);
    await waitFor(() => expect(content()?.textContent).toBe("First"));
    rerender(<MarkdownEditor ref={ref} readOnly value="Second" />);
    await waitFor(() => expect(content()?.textContent).toBe("Second"));
    expect(ref.current!.getMarkdown().trim()).toBe("Second");
  });

  it("keeps its state when the value equals what it holds", async () => {
    const ref = createRef<MDXEditorMethods>();
    const { rerender } = renderWithKit(<MarkdownEditor ref={ref} value="Same" />);
    await waitFor(() => expect(content()?.textContent).toBe("Same"));
    const setMarkdown = vi.spyOn(ref.current!, "setMarkdown");
    rerender(<MarkdownEditor ref={ref} value={ref.current!.getMarkdown()} />);
    expect(setMarkdown).not.toHaveBeenCalled();
  });

  it.each([
    ["at once without debounce", false],
    ["once changes pause for 500 ms with debounce", true],
  ])("reports stored markdown %s", async (_name, debounce) => {
    const ref = createRef<MDXEditorMethods>();
    const onChange = vi.fn();
    renderWithKit(<MarkdownEditor ref={ref} value="Start" onChange={onChange} debounce={debounce} />);
    await waitFor(() => expect(content()?.textContent).toBe("Start"));
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    act(() => {
      ref.current!.focus();
      ref.current!.insertMarkdown(" more");
    });
    await act(async () => { await Promise.resolve(); await Promise.resolve(); });
    if (debounce) {
      expect(onChange).not.toHaveBeenCalled();
      await act(async () => { await vi.advanceTimersByTimeAsync(499); });
      expect(onChange).not.toHaveBeenCalled();
      await act(async () => { await vi.advanceTimersByTimeAsync(1); });
      expect(onChange).toHaveBeenCalledTimes(1);
    }
    expect(onChange).toHaveBeenCalled();
    expect(onChange.mock.calls.at(-1)![0]).toContain("more");
  });
});
