// Every route of the demo template, walked as a visitor would through the trait utilities: from
// the root, each answer of each question (drop-downs moving on by themselves, Next elsewhere),
// until a layout step. Answers that take the same way are walked once.
import { describe, expect, it } from "vitest";
import { readFileSync } from "node:fs";
import { join, resolve } from "node:path";
import type { ITemplate, Lead, SessionTrait, TemplateRoute, TemplateRouting } from "@/types/common";
import type { TemplateDocs } from "@/src/types";
import { getDocuments } from "@/src/utils/templateDocuments";
import { mergeDraftSession } from "@/src/utils/session";
import {
  chooseAnswer, getAnswerOptions, getLeadOptions, getRemainingRouting, getRouteForValue, getTitleText, getTrait,
  getTraitValues, isMissingLayoutStep, isNextDisabled, isSelectGroup, makeLeadUpdate, makeSelectGroups, makeTraitPanels,
  planNext, selectValue, shouldJoinSelectPanel,
} from "@/src/utils/traits";

const seed = resolve(__dirname, "../../../demo/seed/documents");
const readSeed = (collection: string, id: string) => {
  try {
    return { ...JSON.parse(readFileSync(join(seed, collection, `${id}.json`), "utf8")), id };
  } catch {
    return undefined;
  }
};

type Walk = { steps: TemplateRoute[]; traits: SessionTrait[]; lead: Partial<Lead>; path: string[] };
type Outcome = { walk?: Walk; leaf?: string; node?: TemplateRouting };

/** One answer on the current step: the state it leads to, or the leaf where the visitor stops. */
function answerStep(docs: TemplateDocs, walk: Walk, option: string): Outcome {
  const step = walk.steps.at(-1)!;
  const group = getTrait(docs, step.key)!;
  const node = getRemainingRouting(docs, walk.steps, walk.traits)!;
  let { traits, lead } = walk;
  let selections = traits;
  if (isSelectGroup(group)) {
    let route: TemplateRouting | undefined;
    if (group.leadField) {
      lead = mergeDraftSession({ lead }, makeLeadUpdate(group.leadField, option)!).lead!;
      route = node.default;
    } else {
      const chosen = chooseAnswer(group, traits, option)!;
      traits = selections = chosen.traits;
      route = getRouteForValue(node, chosen.value);
    }
    if (shouldJoinSelectPanel(docs, route)) {
      const steps = [...walk.steps, { key: route!.key, type: route!.type }];
      return { walk: { ...walk, steps, traits, lead }, node: route };
    }
  } else {
    const value = getTraitValues(group).find((v) => getTitleText(v.title) === option)!;
    selections = selectValue(traits, group, value);
  }
  expect(isNextDisabled(docs, walk.steps, { traits, lead }, selections), `Next on ${step.key}`).toBe(false);
  const plan = planNext({ templateDocs: docs, routeSteps: walk.steps, traits, selections });
  if (plan.kind === "stay") return { leaf: "Next does nothing" };
  if (plan.kind === "no-route") return { leaf: "No route found" };
  const next = { ...walk, steps: plan.routeSteps, traits: plan.commit ?? traits, lead };
  return { walk: next, node: getRemainingRouting(docs, next.steps, next.traits) };
}

function walkAll(docs: TemplateDocs, walk: Walk, leaves: string[]) {
  const step = walk.steps.at(-1)!;
  if (step.type === "layout") {
    leaves.push([...walk.path, isMissingLayoutStep(docs, step) ? `layout ${step.key}: Layout not found` : `layout ${step.key}`].join(" > "));
    return;
  }
  const group = getTrait(docs, step.key)!;
  // The question is on screen and waits for an answer.
  if (isSelectGroup(group)) expect(makeSelectGroups(docs, walk.steps, walk.traits).at(-1)?.step).toEqual(step);
  else expect(makeTraitPanels(docs, walk.steps)[0]).toMatchObject({ key: step.key, position: "current" });
  expect(isNextDisabled(docs, walk.steps, { traits: walk.traits, lead: walk.lead }, walk.traits)).toBe(true);

  const options = (group.leadField ? getLeadOptions(group) : getAnswerOptions(group)).map((o) => o.value);
  const ways: { labels: string[]; outcome: Outcome }[] = [];
  for (const option of options) {
    const outcome = answerStep(docs, walk, option);
    const same = ways.find((w) => w.outcome.node === outcome.node && w.outcome.leaf === outcome.leaf && outcome.node !== undefined);
    if (same) same.labels.push(option);
    else ways.push({ labels: [option], outcome });
  }
  for (const { labels, outcome } of ways) {
    const path = [...walk.path, `${step.key} ${ways.length === 1 ? "*" : labels.join("/")}`];
    if (outcome.leaf) leaves.push([...path, outcome.leaf].join(" > "));
    else walkAll(docs, { ...outcome.walk!, path }, leaves);
  }
}

describe("the demo template's routes", () => {
  it("reach these leaves from the root", async () => {
    const template = readSeed("templates", "tpl-main") as ITemplate;
    const docs = await getDocuments(template, {
      getDocById: async <T,>(collection: string, id: string) => readSeed(collection, id) as T | undefined,
      getFileUrl: async (path: string) => `http://127.0.0.1:9/${path}`,
    });
    const root = docs.template.routing!;
    const leaves: string[] = [];
    walkAll(docs, { steps: [{ key: root.key, type: root.type }], traits: [], lead: {}, path: [] }, leaves);
    const rest = "3 * > 4 * > 5 * > 6 * > 7 * > layout 1";
    expect(leaves).toEqual([
      `1 Student/Family > 2 * > ${rest}`,
      "1 Educator/Engineer > 2 Robotics/Marine Life/Energy > " + rest,
      "1 Educator/Engineer > 2 Space > 7 * > layout 21",
      "1 Something else > layout 99: Layout not found",
    ]);
  });
});
