import { describe, expect, it, vi } from "vitest";
import { initializeApp } from "firebase/app";
import { Bytes, GeoPoint, Timestamp, doc, getFirestore, vector } from "firebase/firestore";
import { toPlainJson } from "./firestoreValues";

// A client that never connects: references are made locally.
const db = getFirestore(initializeApp({ projectId: "plain-json-test", apiKey: "x" }, "plain-json-test"));

describe("toPlainJson", () => {
  it.each<[string, unknown, unknown]>([
    ["a time stamp as milliseconds", Timestamp.fromMillis(1767225600123), 1767225600123],
    ["a date as milliseconds", new Date(1767225600123), 1767225600123],
    ["an invalid date as null", new Date(Number.NaN), null],
    ["a reference as its path", doc(db, "templates", "t1"), "templates/t1"],
    ["a point", new GeoPoint(48.1, 11.5), { latitude: 48.1, longitude: 11.5 }],
    ["bytes as base64", Bytes.fromUint8Array(new Uint8Array([1, 2, 255])), "AQL/"],
    ["a vector as a list", vector([0.5, 1]), [0.5, 1]],
    ["an undefined field left out", { a: 1, b: undefined }, { a: 1 }],
    ["an undefined list entry as null", [1, undefined], [1, null]],
    ["numbers that are not finite as null", [Number.POSITIVE_INFINITY, Number.NaN], [null, null]],
    ["a function left out", { f: () => 1, k: "v" }, { k: "v" }],
    ["nested stamps deep down", { a: [{ at: Timestamp.fromMillis(5) }], b: { c: { d: new Date(6) } } }, { a: [{ at: 5 }], b: { c: { d: 6 } } }],
    ["plain values unchanged", { s: "x", n: 1.5, t: true, z: null, l: [] }, { s: "x", n: 1.5, t: true, z: null, l: [] }],
  ])("%s", (_name, value, expected) => {
    const plain = toPlainJson(value);
    expect(plain).toEqual(expected);
    // Plain JSON survives a round trip unchanged.
    expect(JSON.parse(JSON.stringify(plain))).toEqual(plain);
  });
});

// The binding over the client's calls: what reaches the data layer is plain JSON.
vi.mock("firebase/firestore", async (importOriginal) => {
  const real = await importOriginal<typeof import("firebase/firestore")>();
  const data = () => ({ title: "T", created: real.Timestamp.fromMillis(1000), nested: { at: new Date(2000), gone: undefined } });
  const snapshot = { id: "t1", exists: () => true, data };
  return {
    ...real,
    doc: vi.fn((...args: Parameters<typeof real.doc>) => real.doc(...args)),
    getDoc: vi.fn(async () => snapshot),
    onSnapshot: vi.fn((_ref: unknown, next: (s: typeof snapshot) => void) => {
      next(snapshot);
      return () => undefined;
    }),
  };
});

describe("the hosted database's documents binding", () => {
  const expected = { id: "t1", data: { title: "T", created: 1000, nested: { at: 2000 } } };

  it("reads a document as plain JSON", async () => {
    const { createFirestoreDocuments } = await import("./firestoreDocuments");
    expect(await createFirestoreDocuments(db).get("templates", "t1")).toStrictEqual(expected);
  });

  it("hands out live snapshots as plain JSON", async () => {
    const { createFirestoreDocuments } = await import("./firestoreDocuments");
    const seen: unknown[] = [];
    createFirestoreDocuments(db).listen("templates", "t1", (d) => seen.push(d), () => undefined);
    expect(seen).toStrictEqual([expected]);
  });
});
