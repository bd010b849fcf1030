// Live listeners shared per document: every listener of one document rides on one listener of the
// binding, and one that joins late gets the document's last snapshot at once. A document can also
// be held open for a while before anyone listens (a page start that knows what it will ask for),
// so that the first real listener finds its answer waiting. No React here.
import type { DocumentsBinding, StoredDoc } from "./bindingTypes";

type Listen = DocumentsBinding["listen"];

type Subscriber = {
  onSnapshot: (doc: StoredDoc | null) => void;
  onError: (error: unknown) => void;
  /** Whether this subscriber has had a snapshot (live or replayed): a replay never follows a newer one. */
  served: boolean;
};

type Entry = {
  subscribers: Set<Subscriber>;
  holds: number;
  last?: { doc: StoredDoc | null };
  /** Set once the binding's listener failed: nothing more comes from it. */
  failure?: { error: unknown };
  stop: () => void;
};

export type SharedListeners = {
  /** Same contract as the binding's `listen`: snapshots, then at most one error; returns the stop. */
  listen: Listen;
  /**
   * The last snapshot of a document whose listener is open and well, if one has come: what a new
   * listener of it would be handed at once. undefined when there is none.
   */
  peek(collection: string, id: string): { doc: StoredDoc | null } | undefined;
  /** Keeps the document's listener open for `ms` milliseconds (opening it when none is). */
  hold(collection: string, id: string, ms: number): void;
  /**
   * Listeners opened from now on start afresh (another account signed in): held documents that no
   * one else listens to are closed now; listeners in use stay with their subscribers until they stop.
   */
  releaseHeld(): void;
};

export function createSharedListeners(open: Listen): SharedListeners {
  const entries = new Map<string, Entry>();
  const keyOf = (collection: string, id: string) => `${collection}\u0000${id}`;

  const closeIfUnused = (key: string, entry: Entry) => {
    if (entry.subscribers.size > 0 || entry.holds > 0) return;
    if (entries.get(key) === entry) entries.delete(key);
    entry.stop();
  };

  const entryFor = (collection: string, id: string): [string, Entry] => {
    const key = keyOf(collection, id);
    const existing = entries.get(key);
    if (existing) return [key, existing];
    const entry: Entry = { subscribers: new Set(), holds: 0, stop: () => undefined };
    entries.set(key, entry);
    const stop = open(
      collection,
      id,
      (doc) => {
        entry.last = { doc };
        for (const subscriber of [...entry.subscribers]) {
          subscriber.served = true;
          subscriber.onSnapshot(doc);
        }
      },
      (error) => {
        entry.failure = { error };
        if (entries.get(key) === entry) entries.delete(key);
        const subscribers = [...entry.subscribers];
        entry.subscribers.clear();
        entry.holds = 0;
        for (const subscriber of subscribers) subscriber.onError(error);
      },
    );
    // A binding may fail the listener before `open` returns: it is over already.
    entry.stop = entry.failure ? () => undefined : stop;
    return [key, entry];
  };

  return {
    listen(collection, id, onSnapshot, onError) {
      const [key, entry] = entryFor(collection, id);
      const failure = entry.failure;
      if (failure) {
        let stopped = false;
        queueMicrotask(() => stopped || onError(failure.error));
        return () => {
          stopped = true;
        };
      }
      const subscriber: Subscriber = { onSnapshot, onError, served: false };
      entry.subscribers.add(subscriber);
      const last = entry.last;
      if (last) {
        // As an event of the loop, like any snapshot, and only if nothing newer came first.
        queueMicrotask(() => {
          if (!entry.subscribers.has(subscriber) || subscriber.served) return;
          subscriber.served = true;
          onSnapshot(last.doc);
        });
      }
      return () => {
        if (!entry.subscribers.delete(subscriber)) return;
        closeIfUnused(key, entry);
      };
    },
    peek(collection, id) {
      const entry = entries.get(keyOf(collection, id));
      return entry && !entry.failure ? entry.last : undefined;
    },
    hold(collection, id, ms) {
      const [key, entry] = entryFor(collection, id);
      if (entry.failure) return;
      entry.holds += 1;
      setTimeout(() => {
        if (entry.holds === 0) return;  // released, or the listener failed
        entry.holds -= 1;
        closeIfUnused(key, entry);
      }, ms);
    },
    releaseHeld() {
      const all = [...entries];
      entries.clear();
      for (const [key, entry] of all) {
        entry.holds = 0;
        closeIfUnused(key, entry);
      }
    },
  };
}
