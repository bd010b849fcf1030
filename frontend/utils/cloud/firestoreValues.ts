// The hosted database's client hands out values of its own classes (time stamps, references,
// points, bytes). The kiosk keeps documents in local storage and compares them with the cached
// copy, so every document leaves the binding as plain JSON.
import { Bytes, DocumentReference, GeoPoint, Timestamp, VectorValue } from "firebase/firestore";

export type PlainJson = null | boolean | number | string | PlainJson[] | { [key: string]: PlainJson };

/**
 * The plain JSON form of a stored value: time stamps and dates as milliseconds since 1970,
 * references as their path, points as {latitude, longitude}, bytes as base64 text, vectors as
 * lists. Like JSON itself: undefined fields are left out, undefined list entries and numbers that
 * are not finite become null.
 */
export function toPlainJson(value: unknown): PlainJson | undefined {
  if (value === null) return null;
  switch (typeof value) {
    case "string":
    case "boolean":
      return value;
    case "number":
      return Number.isFinite(value) ? value : null;
    case "bigint":
      return Number(value);
    case "undefined":
    case "function":
    case "symbol":
      return undefined;
  }
  if (value instanceof Timestamp) return value.toMillis();
  if (value instanceof Date) return Number.isFinite(value.getTime()) ? value.getTime() : null;
  if (value instanceof DocumentReference) return value.path;
  if (value instanceof GeoPoint) return { latitude: value.latitude, longitude: value.longitude };
  if (value instanceof Bytes) return value.toBase64();
  if (value instanceof VectorValue) return value.toArray();
  if (Array.isArray(value)) return value.map((item) => toPlainJson(item) ?? null);
  const out: { [key: string]: PlainJson } = {};
  for (const [key, field] of Object.entries(value as Record<string, unknown>)) {
    const plain = toPlainJson(field);
    if (plain !== undefined) out[key] = plain;
  }
  return out;
}

/** A document's fields as plain JSON. */
export const toPlainFields = (data: Record<string, unknown>) => toPlainJson(data) as Record<string, unknown>;
