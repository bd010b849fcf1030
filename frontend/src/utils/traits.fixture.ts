// Test builders for the trait utilities: small groups, answers and template documents, each with
// overrides, so every test states only what it is about.
import type {
  ILayout, ITemplate, ITrait, SessionTrait, TemplateRoute, TemplateRouting, TraitValue, TraitWrapper,
} from "@/types/common";
import type { MediaWithUrl, TemplateDocs } from "@/src/types";
import { makeAnswer, type TraitWithValues } from "./traits";

export const ml = (en: string) => ({ en });

/** A value titled `title` with the id "id-" + title. */
export const makeValue = (title: string, fields: Partial<TraitValue> = {}): TraitValue =>
  ({ id: `id-${title}`, title: ml(title), ...fields });

/** A group titled `title` whose values have these titles (or are these values). */
export function makeGroup(title: string, values: (string | TraitValue)[] = [], fields: Partial<ITrait> = {}): TraitWithValues {
  return {
    title: ml(title),
    values: values.map((value) => (typeof value === "string" ? makeValue(value) : value)),
    ...fields,
  };
}

/** The answer record of the value titled `valueTitle` of `group`. */
export function answer(group: TraitWithValues, valueTitle: string): SessionTrait {
  const value = group.values?.find((candidate) => candidate.title?.en === valueTitle);
  if (!value) throw new Error(`no value ${valueTitle}`);
  return makeAnswer(group, value);
}

export const traitStep = (key: number): TemplateRoute => ({ key, type: "trait" });
export const layoutStep = (key: number): TemplateRoute => ({ key, type: "layout" });

/** A routing node; `routes` are value routes as [value ids, node]. */
export function node(
  step: TemplateRoute, fallback?: TemplateRouting, routes: [string[] | undefined, TemplateRouting | undefined][] = [],
): TemplateRouting {
  const routing: TemplateRouting = { ...step };
  if (fallback) routing.default = fallback;
  if (routes.length) routing.valueRoutes = routes.map(([fromIds, to]) => ({ fromIds, to }) as never);
  return routing;
}

export const makeMedia = (id: string, fields: Partial<MediaWithUrl> = {}): MediaWithUrl =>
  ({ id, type: "image", workspaceId: "w1", dimensions: { width: 4, height: 3 }, url: `file:///media/${id}.png`,
    downloadUrl: `http://127.0.0.1/${id}`, ...fields }) as MediaWithUrl;

export interface DocsFields {
  /** Groups by key, stored whole in the trait map (no separate documents). */
  groups?: Record<number, TraitWithValues | TraitWrapper>;
  traits?: Partial<ITrait>[];
  routing?: TemplateRouting;
  layoutMap?: Record<string, Partial<ILayout>>;
  media?: MediaWithUrl[];
  template?: Partial<ITemplate>;
}

export function makeDocs({ groups = {}, traits = [], routing, layoutMap, media = [], template = {} }: DocsFields = {}): TemplateDocs {
  return {
    template: {
      id: "t1", title: "Tour", workspaceId: "w1", created: 0, createdBy: "u", updated: 0, updatedBy: "u",
      traitMap: Object.fromEntries(Object.entries(groups).map(([key, group]) => [key, group as TraitWrapper])),
      routing, layoutMap: layoutMap as ITemplate["layoutMap"], ...template,
    } as ITemplate,
    traits: traits as ITrait[],
    media, content: [], tools: [], consents: [],
  };
}
