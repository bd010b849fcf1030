import { useRef } from "react";
import isEqual from "lodash-es/isEqual";

/** The same reference while the value stays deep-equal (lists compared in order). */
export function useDeepStable<T>(value: T): T {
  const ref = useRef(value);
  if (!isEqual(ref.current, value)) ref.current = value;
  return ref.current;
}
