// Typed document operations with their write stamps.
import type { Collection, CollectionName } from "@/types/common";
import { removeEmpty } from "@/utils/helpers";
import { getCloudBinding, type DocumentsBinding, type StoredDoc } from "./binding";
import { createSharedListeners, type SharedListeners } from "./sharedListeners";

/** The current time in milliseconds since 1970-01-01 (UTC). */
export function createTimestamp(): number {
  return Date.now();
}

/**
 * The database handle for readers that listen to a document outside the collection map
 * (the desktop configuration). Resolved at each call, so it follows the installed binding.
 */
export const db: DocumentsBinding = {
  get: (collection, id) => getCloudBinding().documents.get(collection, id),
  update: (collection, id, fields) => getCloudBinding().documents.update(collection, id, fields),
  create: (collection, fields) => getCloudBinding().documents.create(collection, fields),
  remove: (collection, id) => getCloudBinding().documents.remove(collection, id),
  listen: (collection, id, onSnapshot, onError) =>
    getCloudBinding().documents.listen(collection, id, onSnapshot, onError),
};

/** A one-off read: the document id first, so a stored field named `id` replaces it. */
export const fromRead = <T>(stored: StoredDoc): T => ({ id: stored.id, ...stored.data }) as T;

/** A live snapshot: the document id always wins. */
export const fromSnapshot = <T>(stored: StoredDoc): T => ({ ...stored.data, id: stored.id }) as T;

// One document object per snapshot, however often it is handed out (a replay, a peek): readers
// that compare by reference see one value until the next snapshot.
const snapshotDocs = new WeakMap<StoredDoc, unknown>();
function snapshotDoc<T>(stored: StoredDoc): T {
  let doc = snapshotDocs.get(stored) as T | undefined;
  if (!doc) snapshotDocs.set(stored, (doc = fromSnapshot<T>(stored)));
  return doc;
}

export async function getDocById<C extends CollectionName>(collection: C, id: string): Promise<Collection[C] | null> {
  const stored = await getCloudBinding().documents.get(collection, id);
  return stored ? fromRead<Collection[C]>(stored) : null;
}

export type UpdateBody<C extends CollectionName> = Partial<Collection[C]> & { id: string };

/** The fields an update writes: without id and creation stamps, stamped, null and undefined removed. */
export function makeUpdateFields(userId: string, body: Record<string, unknown>): Record<string, unknown> {
  const { id: _id, created: _created, createdBy: _createdBy, ...fields } = body;
  return removeEmpty({ ...fields, updated: createTimestamp(), updatedBy: userId });
}

export async function updateDoc<C extends CollectionName>(
  userId: string,
  collection: C,
  body: UpdateBody<C>,
): Promise<Partial<Collection[C]> & { id: string }> {
  const id = body.id;
  const fields = makeUpdateFields(userId, body as Record<string, unknown>);
  await getCloudBinding().documents.update(collection, id, fields);
  return { id, ...fields } as Partial<Collection[C]> & { id: string };
}

export async function createDoc<C extends CollectionName>(
  userId: string,
  collection: C,
  data: Partial<Collection[C]>,
): Promise<Partial<Collection[C]> & { id: string }> {
  const { id: _id, ...rest } = data as Record<string, unknown>;
  const now = createTimestamp();
  const fields = removeEmpty({ ...rest, created: now, createdBy: userId, updated: now, updatedBy: userId });
  const id = await getCloudBinding().documents.create(collection, fields);
  return { id, ...fields } as Partial<Collection[C]> & { id: string };
}

export function deleteDoc(collection: CollectionName, id: string): Promise<void> {
  return getCloudBinding().documents.remove(collection, id);
}

export interface OnDocResult<T> {
  doc: T | null;
  error?: unknown;
}

// One set of shared listeners per binding (tests install a new binding for each case).
const shared = new WeakMap<DocumentsBinding, SharedListeners>();
function sharedListeners(): SharedListeners {
  const documents = getCloudBinding().documents;
  let listeners = shared.get(documents);
  if (!listeners) {
    listeners = createSharedListeners((collection, id, onSnapshot, onError) => documents.listen(collection, id, onSnapshot, onError));
    shared.set(documents, listeners);
  }
  return listeners;
}

/**
 * Opens a document's live listener ahead of its readers and keeps it open for `ms` milliseconds: a
 * reader that comes within that time gets the answer at once instead of asking then.
 */
export function holdDoc(collection: CollectionName, id: string, ms: number): void {
  sharedListeners().hold(collection, id, ms);
}

/**
 * The document as a listener of it opened now would first receive it: the last snapshot of an open
 * listener (null for a missing document), else undefined.
 */
export function peekDoc<C extends CollectionName>(collection: C, id: string): Collection[C] | null | undefined {
  const last = sharedListeners().peek(collection, id);
  if (!last) return undefined;
  return last.doc ? snapshotDoc<Collection[C]>(last.doc) : null;
}

/** Closes the documents held by `holdDoc` (another account signed in); readers open theirs afresh. */
export function releaseHeldDocs(): void {
  sharedListeners().releaseHeld();
}

/**
 * A live listener; returns the function that stops it. A failure calls back once with the error.
 * Listeners of one document share one listener of the binding, as the hosted client shares its
 * connection; one that joins late gets the last snapshot at once.
 */
export function onDoc<C extends CollectionName>(
  collection: C,
  id: string,
  callback: (result: OnDocResult<Collection[C]>) => void,
): () => void {
  return sharedListeners().listen(
    collection,
    id,
    (stored) => callback({ doc: stored ? snapshotDoc<Collection[C]>(stored) : null }),
    (error) => callback({ doc: null, error }),
  );
}
