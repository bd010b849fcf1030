// Adapter for an optional chat widget: components ask for it to be hidden while they are shown.
import { useEffect, useId } from "react";

type IntercomFn = (command: "update", options: { z_index: number }) => void;

export const HIDDEN_Z_INDEX = -10;
export const SHOWN_Z_INDEX = 1000000;
export const INTERCOM_DEBOUNCE_MS = 100;

const wishes = new Map<string, boolean>();
let timer: ReturnType<typeof setTimeout> | undefined;

function requestUpdate() {
  const hide = [...wishes.values()].some(Boolean);
  clearTimeout(timer);
  timer = setTimeout(() => {
    timer = undefined;
    const intercom = (globalThis as { Intercom?: IntercomFn }).Intercom;
    if (typeof intercom === "function") intercom("update", { z_index: hide ? HIDDEN_Z_INDEX : SHOWN_Z_INDEX });
  }, INTERCOM_DEBOUNCE_MS);
}

export function useIntercomUtils(hide = false) {
  const id = useId();
  useEffect(() => {
    wishes.set(id, hide);
    requestUpdate();
  }, [id, hide]);
  // A component that goes away takes its wish with it, so an unmounted drawer cannot keep the widget hidden.
  useEffect(
    () => () => {
      wishes.delete(id);
      requestUpdate();
    },
    [id],
  );
}
