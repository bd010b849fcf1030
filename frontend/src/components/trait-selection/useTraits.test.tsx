import { act } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { toaster } from "@/components/overlays/toaster";
import type { SessionTrait } from "@/types/common";
import type { TemplateDocs } from "@/src/types";
import { renderSession, type Probe } from "@/src/components/providers/session.fixture";
import {
  answer, layoutStep, makeDocs, makeGroup, makeMedia, node, traitStep,
} from "@/src/utils/traits.fixture";
import {
  builtInBackground, useCurrentBackgrounds, useDefaultBackground, useDropdownChoices, useLayoutStepCheck,
  useRemainingRouting, useSelectGroups, useTraitNavigation, useTraitsWithSelections, useWorkingSelections,
} from "./useTraits";

type Hooks = {
  selections: SessionTrait[];
  setSelections: ReturnType<typeof useWorkingSelections>[1];
  nav: ReturnType<typeof useTraitNavigation>;
  shown: ReturnType<typeof useTraitsWithSelections>;
  node: ReturnType<typeof useRemainingRouting>;
  rows: ReturnType<typeof useSelectGroups>;
  choices: ReturnType<typeof useDropdownChoices>;
  defaultBackground: string | undefined;
  backgrounds: ReturnType<typeof useCurrentBackgrounds>;
};

function HookProbe({ out }: { out: Hooks }) {
  const [selections, setSelections] = useWorkingSelections();
  out.selections = selections;
  out.setSelections = setSelections;
  out.nav = useTraitNavigation(selections);
  out.shown = useTraitsWithSelections(true);
  out.node = useRemainingRouting();
  out.rows = useSelectGroups();
  out.choices = useDropdownChoices();
  out.defaultBackground = useDefaultBackground();
  out.backgrounds = useCurrentBackgrounds(selections);
  useLayoutStepCheck();
  return null;
}

function mount(templateDocs: TemplateDocs) {
  const out = {} as Hooks;
  const rendered = renderSession({ templateDocs }, { children: <HookProbe out={out} /> });
  const probe: Probe = rendered.probe;
  act(() => probe.session.startSession());
  return { ...rendered, out, probe };
}

const toasts = () => vi.mocked(toaster.create).mock.calls.map(([options]) => options?.title);

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(toaster, "create").mockReturnValue("id");
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

// Two Yes/No questions, a choice of colour whose values bring their own picture, a layout.
const first = makeGroup("Visited before?", ["Yes", "No"]);
const second = makeGroup("Bring a guest?", ["Yes", "No"]);
const colour = makeGroup("Colour?", [
  { id: "id-Red", title: { en: "Red" }, media: "m-red" },
  { id: "id-Blue", title: { en: "Blue" }, media: "m-blue" },
], { control: "background" });
const media = [makeMedia("m-red"), makeMedia("m-blue"), makeMedia("m-bg")];
const walkDocs = makeDocs({
  groups: { 1: first, 2: second, 3: colour },
  routing: node(traitStep(1), node(traitStep(2), node(traitStep(3), node(layoutStep(1)), [
    [["id-Blue"], node(layoutStep(99))],
  ]))),
  layoutMap: { 1: {} },
  media,
});

describe("Next, Back and going back", () => {
  it("commits the working selections, adds the routed step, and keeps answers through going back", () => {
    const { out, probe } = mount(walkDocs);
    expect(out.nav.nextDisabled).toBe(true);
    expect(out.nav.canGoBack).toBe(false);

    act(() => out.setSelections([answer(first, "Yes")]));
    expect(out.nav.nextDisabled).toBe(false);
    expect(probe.session.session?.traits).toBeUndefined();

    act(() => out.nav.handleNext());
    expect(probe.session.session?.traits).toEqual([answer(first, "Yes")]);
    expect(probe.session.routeSteps).toEqual([traitStep(1), traitStep(2)]);
    expect(out.nav.canGoBack).toBe(true);
    expect(out.shown.map((entry) => entry.step)).toEqual([traitStep(1)]);
    expect(out.shown[0].selected).toEqual([answer(first, "Yes")]);

    // "No" to the second question keeps the first question's "Yes".
    act(() => out.setSelections((s) => [...s, answer(second, "No")]));
    act(() => out.nav.handleNext());
    expect(probe.session.session?.traits).toEqual([answer(first, "Yes"), answer(second, "No")]);
    expect(probe.session.routeSteps).toEqual([traitStep(1), traitStep(2), traitStep(3)]);

    act(() => out.nav.handleGoBackTo(traitStep(1)));
    expect(probe.session.routeSteps).toEqual([traitStep(1)]);
    expect(out.selections).toEqual([answer(first, "Yes"), answer(second, "No")]);

    act(() => out.nav.handleNext());
    act(() => out.nav.handleBack());
    expect(probe.session.routeSteps).toEqual([traitStep(1)]);
    expect(toasts()).toEqual([]);
  });

  it("without a route: the toast, the answers committed, no step added", () => {
    const docs = makeDocs({ groups: { 1: first }, routing: node(traitStep(1)) });
    const { out, probe } = mount(docs);
    act(() => out.setSelections([answer(first, "No")]));
    act(() => out.nav.handleNext());
    expect(toasts()).toEqual(["No route found"]);
    expect(probe.session.session?.traits).toEqual([answer(first, "No")]);
    expect(probe.session.routeSteps).toEqual([traitStep(1)]);
  });

  it("when the walk ends before the current step, Next does nothing and shows nothing", () => {
    // Step 2 was reached, then the answer that routed there is gone: the walk stops at step 1.
    const docs = makeDocs({
      groups: { 1: first, 2: second },
      routing: node(traitStep(1), undefined, [[["id-Yes"], node(traitStep(2), node(layoutStep(1)))]]),
      layoutMap: { 1: {} },
    });
    const { out, probe } = mount(docs);
    act(() => out.setSelections([answer(first, "Yes")]));
    act(() => out.nav.handleNext());
    act(() => probe.session.mergeSession({ traits: [answer(first, "No")] }));
    expect(out.node).toBeUndefined();
    act(() => out.setSelections([answer(first, "No"), answer(second, "Yes")]));
    act(() => out.nav.handleNext());
    expect(probe.session.routeSteps).toEqual([traitStep(1), traitStep(2)]);
    expect(probe.session.session?.traits).toEqual([answer(first, "No")]);
    expect(toasts()).toEqual([]);
  });

  it("a layout step without its layout is dropped again with a toast", () => {
    const { out, probe } = mount(walkDocs);
    act(() => probe.session.updateRouteSteps([traitStep(1), traitStep(2), traitStep(3)]));
    act(() => out.setSelections([answer(colour, "Blue")]));
    act(() => out.nav.handleNext());
    expect(toasts()).toEqual(["Layout not found"]);
    expect(probe.session.routeSteps).toEqual([traitStep(1), traitStep(2), traitStep(3)]);

    act(() => out.setSelections([answer(colour, "Red")]));
    act(() => out.nav.handleNext());
    expect(probe.session.routeSteps.at(-1)).toEqual(layoutStep(1));
    expect(toasts()).toEqual(["Layout not found"]);
  });
});

describe("working selections", () => {
  it("take committed answers at once during a session, and empty one fade after it ends", async () => {
    const { out, probe } = mount(walkDocs);
    act(() => probe.session.mergeSession({ traits: [answer(second, "Yes")] }));
    expect(out.selections).toEqual([answer(second, "Yes")]);

    // Taps are the screen's own until Next: a routing change alone does not undo them.
    act(() => out.setSelections([answer(second, "Yes"), answer(first, "No")]));
    act(() => probe.session.updateRouteSteps([traitStep(1), traitStep(2)]));
    expect(out.selections).toEqual([answer(second, "Yes"), answer(first, "No")]);

    act(() => probe.session.endSession("early-button"));
    await act(() => vi.advanceTimersByTimeAsync(499));
    expect(out.selections).toHaveLength(2);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(out.selections).toEqual([]);
  });

  it("a new session started within the fade takes the empty answers at once", async () => {
    const { out, probe } = mount(walkDocs);
    act(() => out.setSelections([answer(first, "No")]));
    act(() => probe.session.endSession("early-button"));
    await act(() => vi.advanceTimersByTimeAsync(200));
    act(() => probe.session.startSession());
    expect(out.selections).toEqual([]);
  });
});

describe("backgrounds", () => {
  it.each([
    ["the built-in picture without backgroundMedia", {}, builtInBackground],
    ["the template's picture", { backgroundMedia: "m-bg" }, "file:///media/m-bg.png"],
    ["nothing when the picture is not among the media", { backgroundMedia: "m-gone" }, undefined],
  ])("default: %s", (_name, template, expected) => {
    const { out } = mount(makeDocs({ ...{ groups: { 1: first }, routing: node(traitStep(1)), media }, template }));
    expect(out.defaultBackground).toBe(expected);
  });

  it("follows a tapped value at once and keeps its list while the content stays the same", () => {
    const { out, probe } = mount(walkDocs);
    act(() => probe.session.updateRouteSteps([traitStep(1), traitStep(2), traitStep(3)]));
    expect(out.backgrounds).toEqual([]);
    act(() => out.setSelections([answer(colour, "Red")]));
    const list = out.backgrounds;
    expect(list.map((m) => m.id)).toEqual(["m-red"]);
    act(() => out.setSelections([answer(colour, "Red"), answer(first, "Yes")]));
    expect(out.backgrounds).toBe(list);
  });
});

describe("the drop-down panel", () => {
  const heard = makeGroup("Heard?", ["Friend", "Web"], { displayType: "select" });
  const age = makeGroup("Age?", ["Young", "Old"], { displayType: "select" });
  const topics = makeGroup("Topics?", ["Space", "Sea"]);
  const follow = makeGroup("", ["Yes", "No"], { displayType: "select", leadField: "followUp" });
  const docs = makeDocs({
    groups: { 1: heard, 2: age, 4: topics, 5: follow },
    routing: node(traitStep(1), undefined, [
      [["id-Web"], node(traitStep(2), node(traitStep(5), node(layoutStep(1)), [[["id-Yes"], node(layoutStep(2))]]))],
      [["id-Friend"], node(traitStep(4), node(layoutStep(1)))],
    ]),
    layoutMap: { 1: {}, 2: {} },
  });

  it("a choice routed to another drop-down adds its row; a lead field takes the default and enables Next", () => {
    const { out, probe } = mount(docs);
    act(() => out.choices.chooseAnswerText(heard, "Web"));
    expect(probe.session.session?.traits).toEqual([answer(heard, "Web")]);
    expect(out.selections).toEqual([answer(heard, "Web")]);
    expect(out.rows.map((row) => row.step)).toEqual([traitStep(1), traitStep(2)]);
    expect(out.shown).toEqual([]);

    act(() => out.choices.chooseAnswerText(age, "Old"));
    expect(probe.session.routeSteps).toEqual([traitStep(1), traitStep(2), traitStep(5)]);
    expect(out.nav.nextDisabled).toBe(true);

    act(() => out.choices.chooseLeadOption(follow, "yes"));
    expect(probe.session.session?.lead).toEqual({ followUp: true });
    expect(probe.session.routeSteps).toHaveLength(3);
    expect(out.nav.nextDisabled).toBe(false);
    act(() => out.nav.handleNext());
    expect(probe.session.routeSteps.at(-1)).toEqual(layoutStep(1));
  });

  it("a choice routed to a grid question adds nothing; Next takes the chosen value's route", () => {
    const { out, probe } = mount(docs);
    act(() => out.choices.chooseAnswerText(heard, "Friend"));
    expect(probe.session.routeSteps).toEqual([traitStep(1)]);
    expect(out.nav.nextDisabled).toBe(false);
    act(() => out.nav.handleNext());
    expect(probe.session.routeSteps).toEqual([traitStep(1), traitStep(4)]);
  });
});
