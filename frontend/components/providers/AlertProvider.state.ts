// The alert provider's request state, free of React: at most one request on screen, each
// settled exactly once. A request replaced by a newer one settles with `undefined`, so its
// caller never waits forever.

export type AlertType = "Alert" | "Confirm" | "Prompt";

/** How a dialog was answered: its OK button, its cancel button, or any other close. */
export type AlertAnswer = "ok" | "cancel" | "dismiss";

export type AlertResult = boolean | string | undefined;

/**
 * The value an opener's promise settles with.
 * alert: `true` on OK; confirm: `true` on OK, `false` on cancel; prompt: the input's text on
 * OK (possibly empty), nothing on cancel; all three: nothing when dismissed.
 */
export function getAlertResult(type: AlertType, answer: AlertAnswer, text = ""): AlertResult {
  if (answer === "dismiss") return undefined;
  if (type === "Prompt") return answer === "ok" ? text : undefined;
  if (type === "Confirm") return answer === "ok";
  return answer === "ok" ? true : undefined;
}

export type AlertRequest<Options> = {
  id: number;
  type: AlertType;
  message: unknown;
  options: Options;
};

type Pending<Options> = AlertRequest<Options> & { resolve: (value: AlertResult) => void };

export type AlertRequests<Options> = {
  /** The request on screen, if any. */
  current: () => AlertRequest<Options> | undefined;
  /** Puts a new request on screen, replacing (and settling) the one shown. */
  open: (type: AlertType, message: unknown, options: Options) => Promise<AlertResult>;
  /** Answers the request `id`; an answer for a request no longer shown is ignored. */
  answer: (id: number, answer: AlertAnswer, text?: string) => void;
  /** Settles whatever is shown with `undefined` (the provider unmounts). */
  dispose: () => void;
  subscribe: (listener: () => void) => () => void;
};

export function newAlertRequests<Options>(): AlertRequests<Options> {
  let shown: Pending<Options> | undefined;
  let nextId = 1;
  const listeners = new Set<() => void>();
  const notify = () => listeners.forEach((listener) => listener());

  const open = (type: AlertType, message: unknown, options: Options) =>
    new Promise<AlertResult>((resolve) => {
      const replaced = shown;
      shown = { id: nextId++, type, message, options, resolve };
      replaced?.resolve(undefined);
      notify();
    });

  const answer = (id: number, how: AlertAnswer, text?: string) => {
    if (!shown || shown.id !== id) return;
    const request = shown;
    shown = undefined;
    request.resolve(getAlertResult(request.type, how, text));
    notify();
  };

  const dispose = () => {
    const request = shown;
    shown = undefined;
    request?.resolve(undefined);
  };

  return {
    current: () => shown,
    open,
    answer,
    dispose,
    subscribe: (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}
