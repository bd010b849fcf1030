// The live-document hook with its fetch status.
import { useEffect, useState } from "react";
import type { Collection, CollectionName, FetchStatus } from "@/types/common";
import { useCurrentUser } from "@/utils/auth/context";
import { userKey } from "@/utils/auth/currentUser";
import { onDoc, peekDoc } from "./db";

type DocValue<C extends CollectionName> = Collection[C] | null | undefined;

/**
 * [document, status]. Before the user is known: [undefined, "loading"]; signed out: [null, "error"];
 * without an id: [undefined, "empty"]; else the live document ("success", or null with "error").
 * After a change of id the previous document stays, with "loading", until the new one arrives
 * (at once when a listener of the new document is open already and has its snapshot).
 */
export function useDoc<C extends CollectionName>(collection: C, id: string | null | undefined): [DocValue<C>, FetchStatus] {
  const user = useCurrentUser();
  // Restart on the account and its administrator flag, not on every edit of the user's document.
  const who = userKey(user);
  const key = `${collection}\u0000${id ?? ""}\u0000${who ?? String(who)}`;
  const [state, setState] = useState<{ key?: string; who?: string | null; doc: DocValue<C>; status: FetchStatus }>({
    doc: undefined,
    status: "loading",
  });

  useEffect(() => {
    if (who === undefined) {
      setState({ key, who, doc: undefined, status: "loading" });
      return;
    }
    if (who === null) {
      setState({ key, who, doc: null, status: "error" });
      return;
    }
    if (!id) {
      setState({ key, who, doc: undefined, status: "empty" });
      return;
    }
    return onDoc(collection, id, ({ doc, error }) =>
      setState({ key, who, doc: error ? null : doc, status: error ? "error" : "success" }),
    );
  }, [collection, id, who, key]);

  if (who === undefined) return [undefined, "loading"];
  if (who === null) return [null, "error"];
  if (!id) return [undefined, "empty"];
  if (state.key !== key) {
    // A snapshot for these inputs that came already (a listener of the document is open): it is
    // this listener's first. Not across another account or rights: the open listener may be the
    // previous one's. Else the previous document stays, marked as loading, until it comes.
    const held = state.who === undefined || state.who === who ? peekDoc(collection, id) : undefined;
    if (held !== undefined) return [held, "success"];
    return [state.doc, "loading"];
  }
  return [state.doc, state.status];
}
