import { useRef } from "react";
import isEqual from "lodash-es/isEqual";
import { isSameJson } from "@/utils/json";

/** The same reference while the value stays deep-equal (lists compared in order). */
export function useDeepStable<T>(value: T): T {
  const ref = useRef(value);
  if (!isEqual(ref.current, value)) ref.current = value;
  return ref.current;
}

/**
 * The same reference while each new value has the JSON form of the one handed out: a document's
 * new snapshot with nothing changed, or the live copy of a cached one, leaves its readers be.
 * Compared only when a new value comes, not at every render.
 */
export function useJsonStable<T>(value: T): T {
  const ref = useRef({ input: value, output: value });
  if (ref.current.input !== value) {
    const output = isSameJson(ref.current.output, value) ? ref.current.output : value;
    ref.current = { input: value, output };
  }
  return ref.current.output;
}
