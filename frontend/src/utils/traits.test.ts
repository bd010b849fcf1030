import { describe, expect, it } from "vitest";
import type { DraftSession, SessionTrait, TemplateRoute } from "@/types/common";
import {
  chooseAnswer, dropLastStep, getAllBackgrounds, getAnswerOptions, getCurrentBackgrounds, getDefaultBackground,
  getFilledTraitMap, getInputTraitTitle, getLeadOptions, getNextRoute, getPanelAnswers, getRemainingRouting,
  getRouteForValue, getSelectAllState, getSelectPanelState, getShownLeadValue, getTrait, getTraitsByControl,
  getTraitsWithSelections, goBackToStep, isMissingLayoutStep, isNextDisabled, isValueSelected, makeLeadUpdate,
  makeSelectGroups, makeTraitPanels, planNext, selectAllValues, selectValue, shouldJoinSelectPanel,
  type SelectPanelState, type StepPosition,
} from "./traits";
import {
  answer, layoutStep, makeDocs, makeGroup, makeMedia, makeValue, ml, node, traitStep,
} from "./traits.fixture";

const keysOf = (map: ReadonlyMap<number, unknown>) => [...map.keys()];

describe("filled trait map", () => {
  it("lays each entry over its document, keeps numeric keys in ascending order, and keeps entries without a document", () => {
    const docs = makeDocs({
      groups: {
        10: { id: "t-b" },
        2: { id: "t-a", helpText: ml("Pick one") },
        1: { id: "t-missing", title: ml("Only the entry") },
        3: { title: ml("No id at all") },
      },
      traits: [
        { id: "t-a", title: ml("A"), helpText: ml("stored"), values: [makeValue("x")] },
        { id: "t-b", title: ml("B"), values: [] },
      ],
    });
    const map = getFilledTraitMap(docs);
    expect(keysOf(map)).toEqual([1, 2, 3, 10]);
    expect(map.get(2)).toMatchObject({ id: "t-a", title: ml("A"), helpText: ml("Pick one") });
    expect(map.get(1)).toEqual({ id: "t-missing", title: ml("Only the entry") });
    expect(map.get(3)).toEqual({ title: ml("No id at all") });
    expect(map.get(10)?.title).toEqual(ml("B"));
    expect(getFilledTraitMap(docs)).toBe(map);
  });

  it.each([
    ["no documents", undefined],
    ["no trait map", makeDocs({ template: { traitMap: undefined } })],
  ])("is empty with %s", (_name, docs) => {
    expect(getFilledTraitMap(docs).size).toBe(0);
  });

  it.each([
    ["no key", undefined, undefined],
    ["a key in the map", 1, { title: ml("Q") }],
    ["a key not in the map", 7, {}],
  ])("getTrait with %s", (_name, key, expected) => {
    const docs = makeDocs({ groups: { 1: { title: ml("Q") } } });
    expect(getTrait(docs, key)).toEqual(expected);
  });

  it("getTraitsByControl concatenates the values of the matching groups in group order", () => {
    const groups = [
      makeGroup("A", ["a1", "a2"], { control: "background" }),
      makeGroup("B", ["b1"]),
      makeGroup("C", ["c1"], { control: "background" }),
    ];
    expect(getTraitsByControl("background", groups).map((v) => v.title?.en)).toEqual(["a1", "a2", "c1"]);
  });
});

describe("which answers count", () => {
  const colour = makeGroup("Colour", [makeValue("Red", { id: "red" }), makeValue("Blue", { id: "blue" })]);
  it.each<[string, SessionTrait, boolean]>([
    ["the value's id", { groupTitle: "Other", traitId: "red", title: "Something" }, true],
    ["another id, same title", { groupTitle: "Colour", traitId: "blue", title: "Red" }, false],
    ["no id, same title", { groupTitle: "Other", title: "Red" }, true],
    ["no id, other title", { groupTitle: "Colour", title: "red" }, false],
  ])("a value is selected by %s: %s", (_name, record, expected) => {
    expect(isValueSelected(colour.values![0], [record])).toBe(expected);
  });

  it("a value without a title text matches no answer", () => {
    expect(isValueSelected({ id: "v" }, [{ groupTitle: "Q", title: "" }])).toBe(false);
  });
});

describe("question panels", () => {
  const groups = {
    1: makeGroup("Role", ["Student"]),
    2: makeGroup("Interests", ["Space"]),
    3: makeGroup("Heard", ["Web"], { displayType: "select" }),
    4: makeGroup("Country", ["Peru"], { displayType: "list" }),
  };
  const routing = node(traitStep(1));
  type Row = [string, TemplateRoute[], [number, StepPosition][]];
  it.each<Row>([
    ["before a session the root question is already current", [],
      [[1, "current"], [2, "pending"], [3, "complete"], [4, "pending"]]],
    ["current first, then the steps taken in route order, then the rest by key", [traitStep(4), traitStep(1), traitStep(2)],
      [[2, "current"], [4, "complete"], [1, "complete"], [3, "complete"]]],
    ["a drop-down question is always complete", [traitStep(1), traitStep(3)],
      [[3, "complete"], [1, "complete"], [2, "pending"], [4, "pending"]]],
    ["a step whose key is not in the map gets no panel", [traitStep(1), traitStep(9)],
      [[1, "complete"], [2, "pending"], [3, "complete"], [4, "pending"]]],
    ["a layout step is not trait group 2: group 2 stays pending", [traitStep(1), layoutStep(2)],
      [[1, "complete"], [2, "pending"], [3, "complete"], [4, "pending"]]],
    ["a question that comes again has one panel", [traitStep(1), traitStep(2), traitStep(1)],
      [[1, "current"], [2, "complete"], [3, "complete"], [4, "pending"]]],
  ])("%s", (_name, steps, expected) => {
    const panels = makeTraitPanels(makeDocs({ groups, routing }), steps);
    expect(panels.map((p) => [p.key, p.position])).toEqual(expected);
  });

  it.each([
    ["a template without routing has no panels", makeDocs({ groups }), []],
    ["a root layout step makes no question current", makeDocs({ groups, routing: node(layoutStep(1)) }),
      [[1, "pending"], [2, "pending"], [3, "complete"], [4, "pending"]]],
  ])("%s", (_name, docs, expected) => {
    expect(makeTraitPanels(docs, []).map((p) => [p.key, p.position])).toEqual(expected);
  });
});

describe("the routing walk and Next's route", () => {
  // Values A and B in this order; the node routes B first, then A.
  const ab = makeGroup("Pick", ["A", "B"], { isMulti: true });
  const x = node(traitStep(2), node(layoutStep(20)));
  const y = node(traitStep(3), node(layoutStep(30)));
  const root = node(traitStep(1), node(layoutStep(10)), [[["id-B"], x], [["id-A"], y]]);

  it.each<[string, SessionTrait[], number | undefined]>([
    ["the first selected value in value order steers, whatever the tapping order", [answer(ab, "B"), answer(ab, "A")], 3],
    ["a single answer takes its own route", [answer(ab, "B")], 2],
    ["no answer takes the default", [], 10],
  ])("%s", (_name, answers, key) => {
    expect(getNextRoute(root, ab, answers)?.key).toBe(key);
  });

  it.each([
    ["a value route without `to`", node(traitStep(1), node(layoutStep(10)), [[["id-A"], undefined]])],
    ["a value route without `fromIds`", node(traitStep(1), node(layoutStep(10)), [[undefined, y]])],
    ["no value route of that value", node(traitStep(1), node(layoutStep(10)), [[["id-B"], x]])],
  ])("%s falls back on the default", (_name, start) => {
    expect(getRouteForValue(start, ab.values![0])?.key).toBe(10);
  });

  it("a node without a default and no matching route gives no route", () => {
    expect(getRouteForValue(node(traitStep(1)), ab.values![0])).toBeUndefined();
  });

  it("the walk takes, on each completed step, the node Next moved to", () => {
    const docs = makeDocs({ groups: { 1: ab, 2: makeGroup("X", ["x"]), 3: makeGroup("Y", ["y"]) }, routing: root });
    const traits = [answer(ab, "B"), answer(ab, "A")];
    const next = planNext({ templateDocs: docs, routeSteps: [traitStep(1)], traits, selections: traits });
    expect(next).toEqual({ kind: "push", routeSteps: [traitStep(1), traitStep(3)] });
    // On Y's step the current node is Y, so Next follows Y's default.
    expect(getRemainingRouting(docs, [traitStep(1), traitStep(3)], traits)).toBe(y);
    const onY = [...traits, answer(getTrait(docs, 3)!, "y")];
    expect(planNext({ templateDocs: docs, routeSteps: [traitStep(1), traitStep(3)], traits, selections: onY }))
      .toMatchObject({ kind: "push", routeSteps: [traitStep(1), traitStep(3), layoutStep(30)] });
  });

  it.each<[string, TemplateRoute[], SessionTrait[], number | undefined]>([
    ["the root for the first step", [traitStep(1)], [], 1],
    ["a step without answers follows the default", [traitStep(1), layoutStep(10)], [], 10],
    ["layout steps are skipped", [traitStep(1), layoutStep(5), traitStep(3)], [answer(ab, "A")], 3],
    ["a completed step whose node has no route ends the walk", [traitStep(1), traitStep(3), layoutStep(30), traitStep(4)],
      [answer(ab, "A")], undefined],
  ])("getRemainingRouting: %s", (_name, steps, answers, key) => {
    const leafless = node(traitStep(1), undefined, [[["id-A"], node(traitStep(3))]]);
    const docs = makeDocs({ groups: { 1: ab, 3: makeGroup("Y", ["y"]) }, routing: key === undefined ? leafless : root });
    expect(getRemainingRouting(docs, steps, answers)?.key).toBe(key);
  });

  it("a template without routing has no remaining node", () => {
    expect(getRemainingRouting(makeDocs({ groups: { 1: ab } }), [traitStep(1)])).toBeUndefined();
  });
});

describe("Next", () => {
  const q = makeGroup("Q", ["Yes", "No"]);
  const docs = (routing = node(traitStep(1), node(traitStep(2)), [[["id-No"], node(layoutStep(9))]])) =>
    makeDocs({ groups: { 1: q, 2: makeGroup("Next", ["n"]) }, routing });

  it.each([
    ["commits changed answers and pushes the route's step", [], [answer(q, "No")],
      { kind: "push", commit: [answer(q, "No")], routeSteps: [traitStep(1), layoutStep(9)] }],
    ["commits nothing when the answers are the session's", [answer(q, "Yes")], [answer(q, "Yes")],
      { kind: "push", routeSteps: [traitStep(1), traitStep(2)] }],
    ["compares in order", [answer(q, "Yes"), answer(q, "No")], [answer(q, "No"), answer(q, "Yes")],
      { kind: "push", commit: [answer(q, "No"), answer(q, "Yes")], routeSteps: [traitStep(1), traitStep(2)] }],
  ])("%s", (_name, traits, selections, expected) => {
    expect(planNext({ templateDocs: docs(), routeSteps: [traitStep(1)], traits, selections })).toEqual(expected);
  });

  it("without a route from the node, commits and adds no step", () => {
    expect(planNext({ templateDocs: docs(node(traitStep(1))), routeSteps: [traitStep(1)], selections: [answer(q, "Yes")] }))
      .toEqual({ kind: "no-route", commit: [answer(q, "Yes")] });
  });

  it.each([
    ["the walk ends before the current step", makeDocs({ groups: { 1: q, 2: q }, routing: node(traitStep(1)) }), [traitStep(1), traitStep(2)]],
    ["there is no routing", makeDocs({ groups: { 1: q } }), [traitStep(1)]],
    ["there is no step", docs(), []],
  ])("does nothing at all when %s", (_name, templateDocs, routeSteps) => {
    expect(planNext({ templateDocs, routeSteps, selections: [answer(q, "Yes")] })).toEqual({ kind: "stay" });
  });

  const lead = makeGroup("Email?", [makeValue("Yes", { id: "e-yes" }), makeValue("No", { id: "e-no" })],
    { displayType: "select", leadField: "followUp" });
  const groups = { 1: q, 2: lead, 3: makeGroup("Notes", ["a"], { leadField: "notes" }) };
  it.each<[string, TemplateRoute[], DraftSession | undefined, SessionTrait[], boolean]>([
    ["no answers", [traitStep(1)], undefined, [], true],
    ["an answer of the question", [traitStep(1)], undefined, [answer(q, "No")], false],
    ["an answer of another question only", [traitStep(1)], undefined, [answer(getTrait(makeDocs({ groups: { 2: lead } }), 2)!, "Yes")], true],
    ["the lead field set (false is a value)", [traitStep(2)], { lead: { followUp: false } }, [], false],
    ["the lead field set under custom", [traitStep(3)], { lead: { custom: { notes: "hi" } } }, [], false],
    ["the lead field null", [traitStep(2)], { lead: { followUp: null as never } }, [], true],
    ["a lead without the field", [traitStep(2)], { lead: {} }, [], true],
    ["a layout step", [traitStep(1), layoutStep(1)], undefined, [answer(q, "No")], true],
    ["no step", [], undefined, [answer(q, "No")], true],
    ["a step whose key is not in the map", [traitStep(7)], undefined, [answer(q, "No")], true],
  ])("disabled with %s", (_name, steps, session, selections, disabled) => {
    expect(isNextDisabled(makeDocs({ groups }), steps, session, selections)).toBe(disabled);
  });
});

describe("Back and going back", () => {
  const five = [traitStep(1), traitStep(2), traitStep(3), traitStep(4), traitStep(5)];
  it.each<[string, TemplateRoute[], TemplateRoute, TemplateRoute[]]>([
    ["from step five to step two", five, traitStep(2), five.slice(0, 2)],
    ["to the first step of that key", [traitStep(1), traitStep(2), traitStep(1), traitStep(3)], traitStep(1), [traitStep(1)]],
    ["a layout step of the same key is not that question", [traitStep(1), layoutStep(2), traitStep(2), traitStep(3)], traitStep(2),
      [traitStep(1), layoutStep(2), traitStep(2)]],
    ["a key the route never showed changes nothing", five, traitStep(8), five],
  ])("goBackToStep %s", (_name, steps, to, expected) => {
    expect(goBackToStep(steps, to)).toEqual(expected);
  });

  it("Back drops the last step", () => {
    expect(dropLastStep([traitStep(1), traitStep(2)])).toEqual([traitStep(1)]);
  });
});

describe("choosing answers", () => {
  const single = makeGroup("Size", ["S", "M", "L"]);
  const multi = makeGroup("Topics", ["A", "B", "C"], { isMulti: true });
  const other = makeGroup("Other", ["Z"]);
  const z = answer(other, "Z");

  it.each<[string, typeof single, SessionTrait[], string, SessionTrait[]]>([
    ["single choice: a first tap chooses", single, [z], "M", [z, answer(single, "M")]],
    ["single choice: tapping the chosen value keeps it", single, [answer(single, "M"), z], "M", [z, answer(single, "M")]],
    ["single choice: another value replaces it", single, [answer(single, "M"), z], "L", [z, answer(single, "L")]],
    ["multiple choice: appends", multi, [answer(multi, "B"), z], "A", [z, answer(multi, "B"), answer(multi, "A")]],
    ["multiple choice: removes", multi, [answer(multi, "B"), answer(multi, "A")], "B", [answer(multi, "A")]],
    ["multiple choice: removing the last leaves none", multi, [answer(multi, "B")], "B", []],
  ])("%s", (_name, group, selections, tapped, expected) => {
    const value = group.values!.find((v) => v.title?.en === tapped)!;
    expect(selectValue(selections, group, value)).toEqual(expected);
  });

  it.each<[string, SessionTrait[], SessionTrait[], boolean | "indeterminate"]>([
    ["none chosen: all, in value order", [z], [z, answer(multi, "A"), answer(multi, "B"), answer(multi, "C")], false],
    ["some chosen: all", [answer(multi, "C")], [answer(multi, "A"), answer(multi, "B"), answer(multi, "C")], "indeterminate"],
    ["all chosen: none", [answer(multi, "C"), z, answer(multi, "A"), answer(multi, "B")], [z], true],
  ])("Select all with %s", (_name, selections, expected, checkbox) => {
    expect(getSelectAllState(multi, getPanelAnswers(multi, selections))).toBe(checkbox);
    expect(selectAllValues(selections, multi)).toEqual(expected);
  });

  describe("two questions whose values share titles", () => {
    const first = makeGroup("Have you visited before?", [makeValue("Yes", { id: "v-yes" }), makeValue("No", { id: "v-no" })]);
    const second = makeGroup("Would you come back?", [makeValue("Yes", { id: "b-yes" }), makeValue("No", { id: "b-no" })], { isMulti: true });
    const visited = answer(first, "Yes");

    it("a tap on the second keeps the first question's answer", () => {
      expect(selectValue([visited], second, second.values![1])).toEqual([visited, answer(second, "No")]);
    });

    it("each panel holds only its own answers", () => {
      const selections = [visited, answer(second, "No")];
      expect(getPanelAnswers(first, selections)).toEqual([visited]);
      expect(getPanelAnswers(second, selections)).toEqual([answer(second, "No")]);
    });

    it("Select all and its checkbox leave the other question alone", () => {
      expect(getSelectAllState(second, getPanelAnswers(second, [visited]))).toBe(false);
      expect(selectAllValues([visited], second)).toEqual([visited, answer(second, "Yes"), answer(second, "No")]);
    });

    it("the background follows the question's own answer", () => {
      const look = makeGroup("Look", [makeValue("Yes", { id: "l-yes", media: "m-yes" }), makeValue("No", { id: "l-no", media: "m-no" })],
        { control: "background" });
      const docs = makeDocs({ groups: { 1: first, 2: look }, media: [makeMedia("m-yes"), makeMedia("m-no")] });
      const ids = getCurrentBackgrounds(docs, [traitStep(1), traitStep(2)], [visited, answer(look, "No")]).map((m) => m.id);
      expect(ids).toEqual(["m-no"]);
    });
  });
});

describe("completed steps with their answers", () => {
  const a = makeGroup("A", ["a1", "a2"]);
  const s1 = makeGroup("S1", ["x"], { displayType: "select" });
  const s2 = makeGroup("S2", ["y"], { displayType: "select" });
  const s3 = makeGroup("S3", ["z"], { displayType: "select" });
  const docs = makeDocs({ groups: { 1: a, 2: s1, 3: s2, 4: s3 } });
  const answers = [answer(s1, "x"), answer(a, "a2"), { groupTitle: "A", title: "a1", traitId: "elsewhere" }];

  it("lists the completed trait steps with the group's answers in recorded order", () => {
    const entries = getTraitsWithSelections(docs, [traitStep(1), layoutStep(2), traitStep(9), traitStep(2), traitStep(3)], answers);
    expect(entries.map((e) => [e.step.key, e.title?.en, e.selected.map((s) => s.title)])).toEqual([
      [1, "A", ["a2", "a1"]],
      [2, "S1", ["x"]],
    ]);
  });

  it.each([
    ["leaves out the drop-downs before a current drop-down", [traitStep(1), traitStep(2), traitStep(3), traitStep(4)], [1]],
    ["keeps them when the current step is no drop-down", [traitStep(2), traitStep(3), traitStep(1)], [2, 3]],
    ["keeps drop-downs before another question", [traitStep(2), traitStep(1), traitStep(3), traitStep(4)], [2, 1]],
  ])("with onlyShowActive %s", (_name, steps, keys) => {
    expect(getTraitsWithSelections(docs, steps, answers, true).map((e) => e.step.key)).toEqual(keys);
  });
});

describe("the drop-down run", () => {
  const heard = makeGroup("Heard?", ["Friend", "Web"], { displayType: "select" });
  const age = makeGroup("Age?", ["Young", "Old"], { displayType: "select" });
  const city = makeGroup("City?", ["Oslo", "Rome"], { displayType: "select" });
  const grid = makeGroup("Topics?", ["Space", "Sea"]);
  const follow = makeGroup("", ["Yes", "No"], { displayType: "select", leadField: "followUp" });
  const routing = node(traitStep(1), node(traitStep(5)), [
    [["id-Web"], node(traitStep(2), undefined, [[["id-Old"], node(traitStep(3), node(layoutStep(1)))]])],
    [["id-Friend"], node(traitStep(4), node(layoutStep(2)))],
  ]);
  const docs = makeDocs({ groups: { 1: heard, 2: age, 3: city, 4: grid, 5: follow }, routing });

  /** A choice in the last row, as the panel makes it: the record, then the route, then maybe a step. */
  function choose(steps: TemplateRoute[], traits: SessionTrait[], text: string) {
    const rows = makeSelectGroups(docs, steps, traits);
    const chosen = chooseAnswer(rows.at(-1)!, traits, text)!;
    const route = getRouteForValue(getRemainingRouting(docs, steps, traits)!, chosen.value);
    return { traits: chosen.traits, steps: shouldJoinSelectPanel(docs, route) ? [...steps, { key: route!.key, type: route!.type }] : steps };
  }

  it("three routed drop-downs: each choice adds the next row, and only the rows of the run count", () => {
    let state = choose([traitStep(1)], [], "Web");
    expect(state.steps).toEqual([traitStep(1), traitStep(2)]);
    state = choose(state.steps, state.traits, "Old");
    expect(state.steps).toEqual([traitStep(1), traitStep(2), traitStep(3)]);
    const rows = makeSelectGroups(docs, state.steps, state.traits);
    expect(rows.map((r) => [r.step.key, r.selected.map((s) => s.title)])).toEqual([[1, ["Web"]], [2, ["Old"]], [3, []]]);
    // Back drops the last row.
    expect(makeSelectGroups(docs, dropLastStep(state.steps), state.traits).map((r) => r.step.key)).toEqual([1, 2]);
  });

  it("a choice replaces the question's earlier answer", () => {
    const first = choose([traitStep(1)], [], "Friend");
    expect(chooseAnswer(heard, first.traits, "Web")?.traits).toEqual([answer(heard, "Web")]);
  });

  it("a drop-down whose route leads to a grid question adds nothing; Next then takes the chosen value's route", () => {
    const state = choose([traitStep(1)], [], "Friend");
    expect(state.steps).toEqual([traitStep(1)]);
    expect(isNextDisabled(docs, state.steps, { traits: state.traits }, state.traits)).toBe(false);
    expect(planNext({ templateDocs: docs, routeSteps: state.steps, traits: state.traits, selections: state.traits }))
      .toEqual({ kind: "push", routeSteps: [traitStep(1), traitStep(4)] });
  });

  it("a choice without a value of that title records nothing", () => {
    expect(chooseAnswer(heard, [], "Nobody")).toBeUndefined();
  });

  it("a layout step of a drop-down group's key is no row", () => {
    expect(makeSelectGroups(docs, [traitStep(1), layoutStep(2)], [])).toEqual([]);
  });

  it("a lead-field drop-down on a node with value routes: the drop-down and Next both take the default", () => {
    const leadRouting = node(traitStep(5), node(traitStep(1)), [[["id-Yes"], node(traitStep(4))]]);
    const leadDocs = makeDocs({ groups: { 1: heard, 4: grid, 5: follow }, routing: leadRouting });
    const remaining = getRemainingRouting(leadDocs, [traitStep(5)])!;
    expect(remaining.default?.key).toBe(1);
    expect(shouldJoinSelectPanel(leadDocs, remaining.default)).toBe(true);
    const session: DraftSession = { lead: makeLeadUpdate("followUp", "yes")!.lead };
    expect(isNextDisabled(leadDocs, [traitStep(5)], session, [])).toBe(false);
    expect(planNext({ templateDocs: leadDocs, routeSteps: [traitStep(5)], selections: [] }))
      .toEqual({ kind: "push", routeSteps: [traitStep(5), traitStep(1)] });
  });

  it.each<[string, string, string, DraftSession | undefined]>([
    ["followUp yes is true", "followUp", "yes", { lead: { followUp: true } }],
    ["followUp no is false", "followUp", "no", { lead: { followUp: false } }],
    ["optIn no is false", "optIn", "no", { lead: { optIn: false } }],
    ["a flag takes only yes or no", "optIn", "maybe", undefined],
    ["a helper property takes the text", "notes", "Maybe", { lead: { notes: "Maybe" } }],
    ["a custom field goes under custom", "heardAbout", "Online", { lead: { custom: { heardAbout: "Online" } } }],
    ["an identity field goes under custom too", "email", "a@b.c", { lead: { custom: { email: "a@b.c" } } }],
  ])("lead update: %s", (_name, field, option, expected) => {
    expect(makeLeadUpdate(field, option)).toEqual(expected);
  });

  it.each<[string, string, DraftSession["lead"], string | undefined]>([
    ["a true flag shows yes", "followUp", { followUp: true }, "yes"],
    ["a false flag shows no", "followUp", { followUp: false }, "no"],
    ["an unset flag shows nothing", "optIn", {}, undefined],
    ["a custom field shows its text", "heardAbout", { custom: { heardAbout: "Online" } }, "Online"],
    ["the lead's own property comes first", "notes", { notes: "own", custom: { notes: "custom" } }, "own"],
    ["an inherited name is no value", "constructor", {}, undefined],
  ])("shown lead value: %s", (_name, field, lead, expected) => {
    expect(getShownLeadValue(makeGroup("Q", ["Online"], { leadField: field }), lead)).toBe(expected);
  });

  it("lead-field rows offer Yes/No for the flags and the values otherwise", () => {
    expect(getLeadOptions(follow)).toEqual([{ value: "yes", label: "Yes" }, { value: "no", label: "No" }]);
    expect(getLeadOptions(makeGroup("Q", ["A", "B"], { leadField: "notes" })).map((o) => o.value)).toEqual(["A", "B"]);
    expect(getAnswerOptions(makeGroup("Q", ["A", makeValue("untitled", { title: undefined }), "B", "A"]))).toEqual([
      { value: "A", label: "A" }, { value: "B", label: "B" },
    ]);
  });

  it.each([
    ["titleDisplay first", makeGroup("Title", [], { titleDisplay: ml("Shown") }), "Shown"],
    ["then the title", makeGroup("Title"), "Title"],
    ["an empty title gives the lead field in words", follow, "Follow Up"],
    ["no text and no lead field", makeGroup(""), ""],
  ])("row title: %s", (_name, group, title) => {
    expect(getInputTraitTitle(group)).toBe(title);
  });
});

describe("the drop-down panel's position", () => {
  const docs = makeDocs({ groups: { 1: makeGroup("Grid", ["a"]), 2: makeGroup("Drop", ["b"], { displayType: "select" }) } });
  const at = (position: StepPosition, stepCount: number): SelectPanelState => ({ position, stepCount });
  it.each<[string, SelectPanelState, TemplateRoute[], StepPosition, boolean]>([
    ["no route steps", at("current", 2), [], "pending", false],
    ["a drop-down question is current", at("pending", 0), [traitStep(1), traitStep(2)], "current", true],
    ["leaving a drop-down forwards", at("current", 2), [traitStep(1), traitStep(2), traitStep(1)], "complete", false],
    ["leaving a drop-down backwards", at("current", 2), [traitStep(1)], "pending", false],
    ["otherwise unchanged", at("complete", 3), [traitStep(1)], "complete", false],
    ["a layout step of a drop-down's key is no drop-down", at("pending", 1), [traitStep(1), layoutStep(2)], "pending", false],
  ])("%s", (_name, previous, steps, position, rebuild) => {
    expect(getSelectPanelState(previous, docs, steps)).toEqual({ position, stepCount: steps.length, rebuild });
  });
});

describe("backgrounds", () => {
  const media = ["m-default", "m-ocean", "m-sunset", "m-group", "m-plain"].map((id) => makeMedia(id));

  it.each([
    ["the template's background media", makeDocs({ media, template: { backgroundMedia: "m-default" } }), "file:///media/m-default.png"],
    ["the built-in picture without one", makeDocs({ media }), "/built-in.png"],
    ["the built-in picture without documents", undefined, "/built-in.png"],
    ["nothing when it is not among the media", makeDocs({ media, template: { backgroundMedia: "m-gone" } }), undefined],
  ])("default background: %s", (_name, docs, url) => {
    expect(getDefaultBackground(docs, "/built-in.png")).toBe(url);
  });

  const look = makeGroup("Look", [makeValue("Ocean", { media: "m-ocean" }), makeValue("Sunset", { media: "m-sunset" }), makeValue("Gone", { media: "m-gone" })],
    { control: "background", media: "m-group" });
  const plain = makeGroup("Plain", [makeValue("P", { media: "m-ocean" })], { media: "m-plain" });
  const bare = makeGroup("Bare", ["b"]);
  const docs = makeDocs({ groups: { 1: bare, 2: look, 3: plain }, media });
  const ids = (list: { id: string }[]) => list.map((m) => m.id);

  it("all backgrounds: background values, then each group's picture, once each, only known media", () => {
    expect(ids(getAllBackgrounds(docs))).toEqual(["m-ocean", "m-sunset", "m-group", "m-plain"]);
  });

  it.each<[string, TemplateRoute[], SessionTrait[], string[]]>([
    ["a background group's picture before a choice", [traitStep(1), traitStep(2)], [], ["m-group"]],
    ["the tapped value's picture at once", [traitStep(1), traitStep(2)], [answer(look, "Sunset")], ["m-sunset"]],
    ["a value picture not among the media adds nothing", [traitStep(2)], [answer(look, "Gone")], []],
    ["a value picture counts only in a background group", [traitStep(2), traitStep(3)], [answer(plain, "P")], ["m-group", "m-plain"]],
    ["a layout step stops the walk", [traitStep(2), layoutStep(3), traitStep(3)], [], ["m-group"]],
    ["a step whose key is not in the map adds nothing", [traitStep(9), traitStep(3)], [], ["m-plain"]],
  ])("current backgrounds: %s", (_name, steps, answers, expected) => {
    expect(ids(getCurrentBackgrounds(docs, steps, answers))).toEqual(expected);
  });
});

describe("layout steps", () => {
  const docs = makeDocs({ layoutMap: { 1: { type: "greeting" } }, groups: { 5: makeGroup("Q") } });
  it.each<[string, TemplateRoute | undefined, boolean]>([
    ["a layout step with its layout", layoutStep(1), false],
    ["a layout step without one", layoutStep(99), true],
    ["a trait step of a layout's key", traitStep(99), false],
    ["a layout step of a trait group's key", layoutStep(5), true],
    ["an inherited name", { key: "constructor" as never, type: "layout" }, true],
    ["no step", undefined, false],
  ])("%s", (_name, step, missing) => {
    expect(isMissingLayoutStep(docs, step)).toBe(missing);
  });
});
