// Values as they come back from JSON: what local storage keeps of them. No React here.

/** The value after a JSON round trip (undefined stays undefined). */
export function toJsonForm<T>(value: T): T {
  if (value === undefined) return value;
  return JSON.parse(JSON.stringify(value)) as T;
}

/**
 * Whether two values have the same JSON form: a `Date` equals its text, an object with an
 * undefined field equals one without it. Key order does not matter.
 */
export function isSameJson(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  return isEqualJson(toJsonForm(a), toJsonForm(b));
}

function isEqualJson(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (typeof a !== "object" || typeof b !== "object" || a === null || b === null) return false;
  if (Array.isArray(a) !== Array.isArray(b)) return false;
  if (Array.isArray(a)) {
    const other = b as unknown[];
    return a.length === other.length && a.every((item, i) => isEqualJson(item, other[i]));
  }
  const left = a as Record<string, unknown>;
  const right = b as Record<string, unknown>;
  const keys = Object.keys(left);
  return keys.length === Object.keys(right).length && keys.every((k) => Object.hasOwn(right, k) && isEqualJson(left[k], right[k]));
}
