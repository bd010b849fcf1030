// The hooks of a visitor's walk through the questions: thin adapters that read the session and the
// configuration and call the plain rules of src/utils/traits.ts.
import { useCallback, useEffect, useMemo, useRef, useState, type Dispatch, type SetStateAction } from "react";
import isEqual from "lodash-es/isEqual";
import defaultBackgroundImage from "@/assets/default_veltrano-background.png";
import { toaster } from "@/components/overlays/toaster";
import type { SessionTrait, TemplateRoute, TemplateRouting, TraitValue } from "@/types/common";
import type { MediaWithUrl } from "@/src/types";
import { SCREEN_TRANSITION } from "@/src/globals";
import { useSession } from "@/src/components/providers/SessionContext";
import { useVeltranoConfig } from "@/src/components/providers/VeltranoConfigProvider";
import { useDeepStable } from "@/src/utils/useDeepStable";
import {
  chooseAnswer, dropLastStep, getAllBackgrounds, getCurrentBackgrounds, getDefaultBackground, getRemainingRouting,
  getRouteForValue, getTraitsWithSelections, goBackToStep, isMissingLayoutStep, isNextDisabled, makeLeadUpdate,
  makeSelectGroups, planNext, selectAllValues, selectValue, shouldJoinSelectPanel, type TraitWithSelections,
  type TraitWithValues,
} from "@/src/utils/traits";

export const NO_ROUTE_FOUND = "No route found";
export const LAYOUT_NOT_FOUND = "Layout not found";

/** The built-in picture behind the visitor screens of a template that names none. */
export const builtInBackground: string = defaultBackgroundImage;

const noAnswers: SessionTrait[] = [];

/**
 * The completed trait steps with their recorded answers, in route order. With `onlyShowActive`,
 * the drop-down steps that stand in the current drop-down panel are left out.
 */
export function useTraitsWithSelections(onlyShowActive = false): TraitWithSelections[] {
  const { templateDocs } = useVeltranoConfig();
  const { routeSteps, session } = useSession();
  const traits = session?.traits ?? noAnswers;
  return useDeepStable(
    useMemo(
      () => getTraitsWithSelections(templateDocs, routeSteps, traits, onlyShowActive),
      [templateDocs, routeSteps, traits, onlyShowActive],
    ),
  );
}

/** The routing node of the current step; nothing when the walk ends before it. */
export function useRemainingRouting(): TemplateRouting | undefined {
  const { templateDocs } = useVeltranoConfig();
  const { routeSteps, session } = useSession();
  const traits = session?.traits ?? noAnswers;
  return useMemo(() => getRemainingRouting(templateDocs, routeSteps, traits), [templateDocs, routeSteps, traits]);
}

/** Every picture a step may show behind the questions. */
export function useAllBackgrounds(): MediaWithUrl[] {
  const { templateDocs } = useVeltranoConfig();
  return useDeepStable(useMemo(() => getAllBackgrounds(templateDocs), [templateDocs]));
}

/**
 * The pictures of the steps taken, following `answers` (the session's answers when none are
 * given); the last is the current background. A new list only when its content changes.
 */
export function useCurrentBackgrounds(answers?: readonly SessionTrait[]): MediaWithUrl[] {
  const { templateDocs } = useVeltranoConfig();
  const { routeSteps, session } = useSession();
  const followed = answers ?? session?.traits ?? noAnswers;
  return useDeepStable(
    useMemo(() => getCurrentBackgrounds(templateDocs, routeSteps, followed), [templateDocs, routeSteps, followed]),
  );
}

/** The template's background picture, the built-in one when it names none. */
export function useDefaultBackground(): string | undefined {
  const { templateDocs } = useVeltranoConfig();
  return useMemo(() => getDefaultBackground(templateDocs, builtInBackground), [templateDocs]);
}

/**
 * The question screen's working selections. Committed answers flow back whenever the session or
 * the status changes: at once during a session, one screen fade later otherwise, so the screen
 * keeps its answers while it fades out.
 */
export function useWorkingSelections(): [SessionTrait[], Dispatch<SetStateAction<SessionTrait[]>>] {
  const { session, status } = useSession();
  const [selections, setSelections] = useState<SessionTrait[]>(() => session?.traits ?? []);
  const latest = useRef(selections);
  latest.current = selections;
  useEffect(() => {
    const committed = session?.traits ?? [];
    if (isEqual(committed, latest.current)) return;
    if (status === "active") {
      setSelections(committed);
      return;
    }
    const timer = setTimeout(() => setSelections(committed), SCREEN_TRANSITION);
    return () => clearTimeout(timer);
  }, [session, status]);
  return [selections, setSelections];
}

export interface TraitNavigation {
  handleNext: () => void;
  handleBack: () => void;
  handleGoBackTo: (step: Pick<TemplateRoute, "key">) => void;
  nextDisabled: boolean;
  /** Back is offered only while the route has more than one step. */
  canGoBack: boolean;
}

/** Next, Back and going back to an answered question, over the working selections. */
export function useTraitNavigation(selections: readonly SessionTrait[]): TraitNavigation {
  const { templateDocs } = useVeltranoConfig();
  const { routeSteps, session, mergeSession, updateRouteSteps } = useSession();
  // The handlers stay the same between drawings and read the newest state when called.
  const latest = useRef({ templateDocs, routeSteps, session, selections, mergeSession, updateRouteSteps });
  latest.current = { templateDocs, routeSteps, session, selections, mergeSession, updateRouteSteps };

  const handleNext = useCallback(() => {
    const now = latest.current;
    const plan = planNext({
      templateDocs: now.templateDocs, routeSteps: now.routeSteps, traits: now.session?.traits, selections: now.selections,
    });
    if (plan.kind === "stay") return;
    if (plan.commit) now.mergeSession({ traits: plan.commit });
    if (plan.kind === "no-route") {
      toaster.create({ type: "error", title: NO_ROUTE_FOUND });
      return;
    }
    now.updateRouteSteps(plan.routeSteps);
  }, []);

  const handleBack = useCallback(() => {
    const now = latest.current;
    if (now.routeSteps.length > 0) now.updateRouteSteps(dropLastStep(now.routeSteps));
  }, []);

  const handleGoBackTo = useCallback((step: Pick<TemplateRoute, "key">) => {
    const now = latest.current;
    const next = goBackToStep(now.routeSteps, step);
    if (next.length !== now.routeSteps.length) now.updateRouteSteps(next);
  }, []);

  const nextDisabled = isNextDisabled(templateDocs, routeSteps, session, selections);
  return { handleNext, handleBack, handleGoBackTo, nextDisabled, canGoBack: routeSteps.length > 1 };
}

/** Taps on one question's answers: a value, and "Select all"; both write back into the selections. */
export function useAnswerToggles(
  group: TraitWithValues, setSelections: Dispatch<SetStateAction<SessionTrait[]>>,
): { onSelect: (value: TraitValue) => void; onSelectAll: () => void } {
  const onSelect = useCallback(
    (value: TraitValue) => setSelections((selections) => selectValue(selections, group, value)),
    [group, setSelections],
  );
  const onSelectAll = useCallback(
    () => setSelections((selections) => selectAllValues(selections, group)),
    [group, setSelections],
  );
  return { onSelect, onSelectAll };
}

/**
 * A layout step whose layout the template lacks is dropped again as soon as it is taken, with a
 * toast, so the visitor is back on the question.
 */
export function useLayoutStepCheck(): void {
  const { templateDocs } = useVeltranoConfig();
  const { routeSteps, updateRouteSteps } = useSession();
  const current = routeSteps.at(-1);
  const missing = isMissingLayoutStep(templateDocs, current);
  useEffect(() => {
    if (!missing) return;
    toaster.create({ type: "error", title: LAYOUT_NOT_FOUND });
    updateRouteSteps(dropLastStep(routeSteps));
    // Checked once per route: the drop itself makes a new route.
  }, [missing, routeSteps, updateRouteSteps]);
}

/** The drop-down questions standing together in one panel, with their answers. */
export function useSelectGroups(): TraitWithSelections[] {
  const { templateDocs } = useVeltranoConfig();
  const { routeSteps, session } = useSession();
  const traits = session?.traits ?? noAnswers;
  return useDeepStable(useMemo(() => makeSelectGroups(templateDocs, routeSteps, traits), [templateDocs, routeSteps, traits]));
}

export interface DropdownChoices {
  /** A choice in an answer row: recorded at once, and moved on when its route leads to another drop-down. */
  chooseAnswerText: (group: TraitWithValues, text: string) => void;
  /** A choice in a lead-field row: written on the lead; the route is always the node's default. */
  chooseLeadOption: (group: TraitWithValues, option: string) => void;
}

/** What a choice in the drop-down panel does: record it at once, then `handleDone` with its route. */
export function useDropdownChoices(): DropdownChoices {
  const { templateDocs } = useVeltranoConfig();
  const { routeSteps, session, mergeSession, updateRouteSteps } = useSession();
  const latest = useRef({ templateDocs, routeSteps, session, mergeSession, updateRouteSteps });
  latest.current = { templateDocs, routeSteps, session, mergeSession, updateRouteSteps };

  /** Moves on only when the route leads to another drop-down question; anything else waits for Next. */
  const handleDone = useCallback((route: TemplateRouting | undefined) => {
    const now = latest.current;
    if (!route || !shouldJoinSelectPanel(now.templateDocs, route)) return;
    now.updateRouteSteps([...now.routeSteps, { key: route.key, type: route.type }]);
  }, []);

  const chooseAnswerText = useCallback((group: TraitWithValues, text: string) => {
    const now = latest.current;
    const choice = chooseAnswer(group, now.session?.traits ?? [], text);
    if (!choice) return;
    // The node is the one of the step being answered, before this choice is recorded.
    const node = getRemainingRouting(now.templateDocs, now.routeSteps, now.session?.traits ?? []);
    now.mergeSession({ traits: choice.traits });
    handleDone(node ? getRouteForValue(node, choice.value) : undefined);
  }, [handleDone]);

  const chooseLeadOption = useCallback((group: TraitWithValues, option: string) => {
    const now = latest.current;
    const update = group.leadField ? makeLeadUpdate(group.leadField, option) : undefined;
    if (!update) return;
    const node = getRemainingRouting(now.templateDocs, now.routeSteps, now.session?.traits ?? []);
    now.mergeSession(update);
    handleDone(node?.default);
  }, [handleDone]);

  return useMemo(() => ({ chooseAnswerText, chooseLeadOption }), [chooseAnswerText, chooseLeadOption]);
}
