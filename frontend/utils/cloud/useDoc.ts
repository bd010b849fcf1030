// The live-document hook with its fetch status.
import { useEffect, useState } from "react";
import type { Collection, CollectionName, FetchStatus } from "@/types/common";
import { useCurrentUser } from "@/utils/auth/context";
import { userKey } from "@/utils/auth/currentUser";
import { onDoc } from "./db";

type DocValue<C extends CollectionName> = Collection[C] | null | undefined;

/**
 * [document, status]. Before the user is known: [undefined, "loading"]; signed out: [null, "error"];
 * without an id: [undefined, "empty"]; else the live document ("success", or null with "error").
 * After a change of id the previous document stays, with "loading", until the new one arrives.
 */
export function useDoc<C extends CollectionName>(collection: C, id: string | null | undefined): [DocValue<C>, FetchStatus] {
  const user = useCurrentUser();
  // Restart on the account and its administrator flag, not on every edit of the user's document.
  const who = userKey(user);
  const key = `${collection}\u0000${id ?? ""}\u0000${who ?? String(who)}`;
  const [state, setState] = useState<{ key?: string; doc: DocValue<C>; status: FetchStatus }>({
    doc: undefined,
    status: "loading",
  });

  useEffect(() => {
    if (who === undefined) {
      setState({ key, doc: undefined, status: "loading" });
      return;
    }
    if (who === null) {
      setState({ key, doc: null, status: "error" });
      return;
    }
    if (!id) {
      setState({ key, doc: undefined, status: "empty" });
      return;
    }
    return onDoc(collection, id, ({ doc, error }) =>
      setState({ key, doc: error ? null : doc, status: error ? "error" : "success" }),
    );
  }, [collection, id, who, key]);

  if (who === undefined) return [undefined, "loading"];
  if (who === null) return [null, "error"];
  if (!id) return [undefined, "empty"];
  // Until the first snapshot for these inputs, the previous document stays, marked as loading.
  if (state.key !== key) return [state.doc, "loading"];
  return [state.doc, state.status];
}
