// A documents binding whose client is made at its first use. The hosted database's web client is
// some 430 KB of script that a kiosk reading its documents from elsewhere never needs, and that
// every start would otherwise parse before the first screen.
import type { DocumentsBinding, StoredDoc } from "./bindingTypes";

export function createDeferredDocuments(load: () => Promise<DocumentsBinding>): DocumentsBinding {
  let loading: Promise<DocumentsBinding> | undefined;
  const binding = () => {
    // A failed load (a chunk that did not arrive) is tried again at the next use.
    loading ??= load().catch((error: unknown) => {
      loading = undefined;
      throw error;
    });
    return loading;
  };
  return {
    get: async (collection, id) => (await binding()).get(collection, id),
    update: async (collection, id, fields) => (await binding()).update(collection, id, fields),
    create: async (collection, fields) => (await binding()).create(collection, fields),
    remove: async (collection, id) => (await binding()).remove(collection, id),
    listen(collection, id, onSnapshot, onError) {
      let stopped = false;
      let stop: (() => void) | undefined;
      binding().then(
        (documents) => {
          if (stopped) return;
          stop = documents.listen(
            collection,
            id,
            (doc: StoredDoc | null) => {
              if (!stopped) onSnapshot(doc);
            },
            (error) => {
              if (!stopped) onError(error);
            },
          );
        },
        (error: unknown) => {
          if (!stopped) onError(error);
        },
      );
      return () => {
        stopped = true;
        stop?.();
      };
    },
  };
}
