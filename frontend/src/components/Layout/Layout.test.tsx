import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { ReactNode } from "react";
import type { ILayout, ITool } from "@/types/common";
import type { TemplateDocs } from "@/src/types";
import type { LayoutNode } from "@/src/utils/layoutNode";
import { renderAt } from "@/src/components/scaled/testing";
import { VeltranoConfigContext, type IVeltranoConfig } from "@/src/components/providers/VeltranoConfigProvider";
import { makeTheme } from "@/src/utils/theme";
import { hideTool, initTool, showTool } from "@/src/utils/toolUtils";
import { Layout } from "./Layout";

const shell = vi.hoisted(() => ({ desktop: false }));
vi.mock("@/src/utils/helpers", async (original) => ({
  ...(await original<object>()),
  get isDesktop() {
    return shell.desktop;
  },
}));
vi.mock("@/src/utils/toolUtils", async (original) => ({
  ...(await original<object>()),
  initTool: vi.fn(),
  showTool: vi.fn(() => Promise.resolve()),
  hideTool: vi.fn(() => Promise.resolve()),
}));
// Stand-in drawings: each shows what the engine handed it.
vi.mock("./layoutKinds", () => {
  const Probe = (node: LayoutNode) => (
    <div data-testid={`kind ${node.keyPath}`} data-play={String(!!node.playVideo)} data-style={JSON.stringify(node.style)}>
      {node.text?.en}
    </div>
  );
  const Broken = (): ReactNode => {
    throw new Error("malformed layout");
  };
  return { layoutKinds: { text: Probe, media: Probe, grid: Broken } };
});

const tool: ITool = { id: "quiz", url: "https://quiz.test/", title: "Quiz", created: 0, createdBy: "u", updated: 0, updatedBy: "u" };

function makeDocs(layoutMap: Record<string, ILayout>, extra: Partial<TemplateDocs> = {}): TemplateDocs {
  return {
    template: { id: "t", title: "T", workspaceId: "w", layoutMap } as TemplateDocs["template"],
    traits: [],
    media: [{ id: "clip", type: "video", url: "file:///clip.mp4", dimensions: { width: 1280, height: 720 } } as TemplateDocs["media"][number]],
    content: [{ id: "hours", value: { en: "9 to 5" } } as TemplateDocs["content"][number]],
    tools: [tool],
    consents: [],
    ...extra,
  };
}

function renderLayout(node: ReactNode, templateDocs: TemplateDocs) {
  const config = { templateDocs, theme: makeTheme({ color: { primary: "#2BB5A0" } }) } as IVeltranoConfig;
  return renderAt(<VeltranoConfigContext.Provider value={config}>{node}</VeltranoConfigContext.Provider>);
}

const box = (keyPath: string) => document.querySelector<HTMLElement>(`[data-key-path="${keyPath}"]`)!;
const dialog = () => document.querySelector<HTMLElement>("[data-scope=dialog][data-part=content]");
const backdrop = () => document.querySelector<HTMLElement>("[data-scope=dialog][data-part=backdrop]")!;

/**
 * Spies on the document's listeners: an opened dialog starts listening for taps outside it a frame
 * and a timer later, and a tap before that closes nothing. Call before the tap that opens it.
 */
function watchOutsideTaps() {
  const listen = vi.spyOn(document, "addEventListener");
  return () => waitFor(() => expect(listen.mock.calls.some(([type, , capture]) => type === "pointerdown" && capture === true)).toBe(true));
}

const text = (en: string, fields: Partial<ILayout> = {}) => ({ type: "text", text: { en }, ...fields }) as ILayout;

beforeEach(() => {
  shell.desktop = false;
  vi.mocked(initTool).mockReset();
  vi.mocked(showTool).mockClear();
  vi.mocked(hideTool).mockClear();
});
afterEach(() => vi.restoreAllMocks());

describe("Layout", () => {
  it("draws the stored node of its path with its title, the passed fields over the stored ones", () => {
    const docs = makeDocs({
      "4": text("Stored body", { title: { text: { en: "Hours {{content|hours}}" }, icon: "eye", iconFill: "primary" }, style: { height: 300, width: 500 } }),
    });
    renderLayout(<Layout keyPath="4" style={{ width: 1000 }} />, docs);
    // The icon stands on a square of the workspace's primary colour.
    expect(screen.getByText("Hours 9 to 5").previousElementSibling).toHaveStyle({ backgroundColor: "#2BB5A0" });
    expect(screen.getByTestId("kind 4")).toHaveTextContent("Stored body");
    const style = getComputedStyle(box("4"));
    expect(style.width).toBe("1080px");
    expect(style.height).toBe("324px");
    expect(style.maxWidth).toBe("100%");
  });

  it.each([
    ["a tool", { type: "tool", toolId: "quiz" }],
    ["an unknown kind", { type: "poster" }],
  ])("draws %s as its box alone", (_, layout) => {
    renderLayout(<Layout keyPath="1" />, makeDocs({ "1": layout as ILayout }));
    expect(box("1")).toBeEmptyDOMElement();
  });

  it("draws a border width of 2 without radius as a square border in the layout grey", () => {
    renderLayout(<Layout keyPath="1" />, makeDocs({ "1": text("x", { style: { borderWidth: 2 } }) }));
    const style = getComputedStyle(box("1"));
    expect(style.borderWidth).toBe("2.16px");
    expect(style.borderStyle).toBe("solid");
    expect(style.borderColor).toBe("rgba(133, 133, 133, 0.4)");
    expect(["", "0px", "0"]).toContain(style.borderRadius);
  });

  it("shows a background image under the gradient, the content inside it", () => {
    const docs = makeDocs({ "1": text("On the image", { style: { background: { mediaId: "clip", blur: true } } }) });
    renderLayout(<Layout keyPath="1" />, docs);
    expect(box("1").style.backgroundImage).toBe('url("file:///clip.mp4")');
    const inner = screen.getByTestId("kind 1").parentElement!;
    expect(inner).not.toBe(box("1"));
    expect(getComputedStyle(inner).backgroundImage).toContain("rgba(0, 0, 0, 0.49)");
    expect(getComputedStyle(inner).backdropFilter).toBe("blur(40px)");
  });

  it("keeps a tap on an action node from the nodes around it", async () => {
    const outer = vi.fn();
    renderLayout(
      <div onClick={outer}><Layout keyPath="1" /></div>,
      makeDocs({ "1": text("Tap me", { action: { layoutKey: 2 } }), "2": text("Opened") }),
    );
    await userEvent.click(screen.getByText("Tap me"));
    expect(outer).not.toHaveBeenCalled();
    expect(getComputedStyle(box("1")).cursor).toBe("pointer");
  });

  it("draws an empty area in place of an entry that fails, and the rest of the page stays", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    renderLayout(
      <>
        <Layout keyPath="1" style={{ height: 700, width: 1000 }} />
        <Layout keyPath="2" />
      </>,
      makeDocs({ "1": { type: "grid", layouts: [] } as ILayout, "2": text("Still here") }),
    );
    expect(screen.getByText("Still here")).toBeInTheDocument();
    const empty = document.querySelector<HTMLElement>('[data-layout-failed="1"]')!;
    expect(getComputedStyle(empty).height).toBe("756px");
    expect(console.error).toHaveBeenCalledWith("Layout 1 could not be drawn:", expect.any(Error));
  });
});

describe("action dialogs", () => {
  const docs = makeDocs({
    "1": text("Open video", { action: { layoutKey: 3, type: "dialog", icon: { type: "play" } } }),
    "2": text("Open titled", { action: { layoutKey: 4, type: "dialog", title: { en: "At {{content|hours}}" }, layoutStyle: { width: 600, borderRadius: 12 } } }),
    "3": { type: "media", mediaId: "clip" } as ILayout,
    "4": text("Inside", { style: { height: 300 } }),
    "5": { type: "grid", layouts: [] } as ILayout,
    "6": text("Open broken", { action: { layoutKey: 5, type: "dialog", title: { en: "Broken" } } }),
    "7": { type: "flex", layouts: [], action: { layoutKey: 7, type: "dialog", title: { en: "Again" } } } as ILayout,
    "8": text("Not a dialog", { action: { layoutKey: 4, type: "link" } }),
  });

  it("opens the target below the node's path, playing, sized for its media, on black, with the action's icon", async () => {
    renderLayout(<Layout keyPath="1" />, docs);
    expect(box("1").querySelector("[data-icon=play-circle]")).not.toBeNull();
    expect(dialog()).toBeNull();
    await userEvent.click(screen.getByText("Open video"));
    const kind = screen.getByTestId("kind 1/3");
    expect(kind).toHaveAttribute("data-play", "true");
    expect(JSON.parse(kind.dataset.style!)).toEqual({ borderRadius: 0, height: 675, width: 1200 });
    expect(getComputedStyle(dialog()!).backgroundColor).toBe("rgb(23, 23, 23)");
    expect(document.querySelector("[data-part=title-bar]")).toBeNull();
  });

  it("without a title closes only by a tap outside its content", async () => {
    renderLayout(<Layout keyPath="1" />, docs);
    const listeningOutside = watchOutsideTaps();
    await userEvent.click(screen.getByText("Open video"));
    await listeningOutside();
    await userEvent.click(screen.getByTestId("kind 1/3"));
    expect(dialog()).not.toBeNull();
    await userEvent.click(backdrop());
    await waitFor(() => expect(screen.queryByTestId("kind 1/3")).toBeNull());
  });

  it("shows the filled title, lays the action's style over the target's, and closes by its icon for good", async () => {
    renderLayout(<Layout keyPath="2" />, docs);
    await userEvent.click(screen.getByText("Open titled"));
    const bar = document.querySelector<HTMLElement>("[data-part=title-bar]")!;
    expect(within(bar).getByText("At 9 to 5")).toBeInTheDocument();
    expect(getComputedStyle(dialog()!).backgroundColor).toBe("rgba(0, 0, 0, 0.467)");
    expect(JSON.parse(screen.getByTestId("kind 2/4").dataset.style!)).toEqual({ borderRadius: 12, height: 300, width: 600 });
    // The close icon sits inside the dialog: its tap must not reach the node and open it again.
    await userEvent.click(bar.querySelector<HTMLElement>("[data-icon=close]")!);
    expect(screen.queryByTestId("kind 2/4")).toBeNull();
    // The dialog's box leaves after its closing animation, a moment later on a busy machine.
    await waitFor(() => expect(dialog()).toBeNull());
  });

  it("opens a dialog only for the type dialog", async () => {
    renderLayout(<Layout keyPath="8" />, docs);
    await userEvent.click(screen.getByText("Not a dialog"));
    expect(dialog()).toBeNull();
  });

  it("keeps a layout that fails inside the dialog, the dialog and its title bar stay", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    renderLayout(<Layout keyPath="6" />, docs);
    await userEvent.click(screen.getByText("Open broken"));
    expect(document.querySelector('[data-layout-failed="6/5"]')).not.toBeNull();
    expect(within(document.querySelector<HTMLElement>("[data-part=title-bar]")!).getByText("Broken")).toBeInTheDocument();
  });

  it("does not draw a container inside itself through its own action", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    renderLayout(<Layout keyPath="7" />, docs);
    await userEvent.click(box("7"));
    expect(dialog()).not.toBeNull();
    expect(box("7/7")).toBeNull();
    expect(warn).toHaveBeenCalledWith("Layout 7/7 is not drawn: layout 7 already holds it");
  });
});

describe("tool actions", () => {
  const docs = makeDocs({
    "1": text("Quiz", { action: { layoutKey: 5, icon: { type: "globe" } } }),
    "5": { type: "tool", toolId: "quiz" } as ILayout,
    "6": text("Missing tool", { action: { layoutKey: 7, type: "dialog" } }),
    "7": { type: "tool", toolId: "gone" } as ILayout,
  });

  function deferred<T>() {
    let resolve!: (value: T) => void;
    const promise = new Promise<T>((done) => (resolve = done));
    return { promise, resolve };
  }

  it("inside the shell sets the window up once at 1200 × 700 × scale, shows it only once ready, hides it when the node leaves", async () => {
    shell.desktop = true;
    const setUp = deferred<string>();
    vi.mocked(initTool).mockReturnValue(setUp.promise);
    const view = renderLayout(<Layout keyPath="1" />, docs);
    expect(initTool).toHaveBeenCalledTimes(1);
    expect(initTool).toHaveBeenCalledWith(tool, 1296, 756);

    await userEvent.click(screen.getByText("Quiz"));
    expect(showTool).not.toHaveBeenCalled();

    await act(async () => setUp.resolve("key-1"));
    await userEvent.click(screen.getByText("Quiz"));
    expect(showTool).toHaveBeenCalledWith("key-1");
    expect(dialog()).toBeNull();

    view.unmount();
    expect(hideTool).toHaveBeenCalledWith("key-1");
    expect(initTool).toHaveBeenCalledTimes(1);
  });

  it("inside the shell leaves a failed set-up without key: taps do nothing", async () => {
    shell.desktop = true;
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    vi.mocked(initTool).mockRejectedValue(new Error("No monitor found"));
    const view = renderLayout(<Layout keyPath="1" />, docs);
    await act(async () => {});
    await userEvent.click(screen.getByText("Quiz"));
    view.unmount();
    expect(showTool).not.toHaveBeenCalled();
    expect(hideTool).not.toHaveBeenCalled();
    expect(error).toHaveBeenCalledWith("Tool window not set up:", "No monitor found");
  });

  it.each([
    ["an https address opens", "https://quiz.test/", true],
    ["an http address opens", "http://127.0.0.1:8787/static/tool/index.html", true],
    ["a script address does not", "javascript:alert(1)", false],
    ["a file address does not", "file:///etc/passwd", false],
    ["a relative address does not", "/settings", false],
  ])("outside the shell %s in a new window", async (_, url, opens) => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const focus = vi.fn();
    const open = vi.spyOn(window, "open").mockReturnValue({ focus } as unknown as Window);
    renderLayout(<Layout keyPath="1" />, makeDocs(docs.template.layoutMap!, { tools: [{ ...tool, url }] }));
    await userEvent.click(screen.getByText("Quiz"));
    expect(initTool).not.toHaveBeenCalled();
    if (opens) {
      expect(open).toHaveBeenCalledWith(url, "_blank");
      expect(focus).toHaveBeenCalled();
    } else {
      expect(open).not.toHaveBeenCalled();
    }
  });

  it("opens a tool that the documents lack as an empty dialog of the default size", async () => {
    renderLayout(<Layout keyPath="6" />, docs);
    await userEvent.click(screen.getByText("Missing tool"));
    const inner = box("6/7");
    expect(getComputedStyle(inner).height).toBe("864px");
    expect(getComputedStyle(inner).width).toBe("1296px");
    expect(inner).toBeEmptyDOMElement();
  });
});
