// An in-process stand-in for the hosted services, for tests: documents with live listeners, accounts
// with token claims, files and server functions. Install it with `setCloudBinding(fake.binding)`.
import type { AccountHandle, CloudBinding, FileMeta, StoredDoc } from "./binding";
import { CloudError } from "./errors";

type Listener = { onSnapshot: (doc: StoredDoc | null) => void; onError: (error: unknown) => void };

export interface FakeAccount {
  uid: string;
  email: string;
  password: string;
  claims?: Record<string, unknown>;
}

export interface FakeCloud {
  binding: CloudBinding;
  /** Stored fields by "collection/id". */
  docs: Map<string, Record<string, unknown>>;
  setDoc(collection: string, id: string, fields: Record<string, unknown> | null): void;
  /** Makes the listeners of a document fail with the given code. */
  failListeners(collection: string, id: string, code: string): void;
  listenerCount(collection: string, id: string): number;
  updates: { collection: string; id: string; fields: Record<string, unknown> }[];
  calls: { name: string; request: unknown }[];
  /** Answers server-function calls; the default answers `getDocs` with an empty list. */
  onCall: (name: string, request: unknown) => unknown;
  files: Map<string, FileMeta & { url: string }>;
  accounts: FakeAccount[];
  resetMails: string[];
  /** Signs the given account in (or out with null) as the account service would report it. */
  setAccount(account: FakeAccount | null): void;
  /** Makes reading claims fail (for instance offline with an expired token). */
  claimsFail: boolean;
  /** Delays each claims read until the returned function is called. */
  holdClaims: boolean;
  releaseClaims(): void;
}

export function createFakeCloud(): FakeCloud {
  const listeners = new Map<string, Set<Listener>>();
  const tokenCallbacks = new Set<(account: AccountHandle | null) => void>();
  let held: (() => void)[] = [];
  let current: FakeAccount | null = null;

  const key = (collection: string, id: string) => `${collection}/${id}`;
  const stored = (collection: string, id: string): StoredDoc | null => {
    const data = fake.docs.get(key(collection, id));
    return data ? { id, data: structuredClone(data) } : null;
  };
  const notify = (collection: string, id: string) => {
    for (const listener of listeners.get(key(collection, id)) ?? []) listener.onSnapshot(stored(collection, id));
  };
  const handle = (account: FakeAccount): AccountHandle => ({
    uid: account.uid,
    email: account.email,
    getClaims: () =>
      new Promise((resolve, reject) => {
        const answer = () =>
          fake.claimsFail ? reject(new CloudError("auth/network-request-failed")) : resolve({ ...account.claims });
        if (fake.holdClaims) held.push(answer);
        else answer();
      }),
  });
  const report = () => {
    for (const callback of tokenCallbacks) callback(current && handle(current));
  };

  const binding: CloudBinding = {
    documents: {
      get: async (collection, id) => stored(collection, id),
      update: async (collection, id, fields) => {
        const existing = fake.docs.get(key(collection, id));
        if (!existing) throw new CloudError("not-found", "No document to update");
        fake.updates.push({ collection, id, fields: structuredClone(fields) });
        fake.docs.set(key(collection, id), { ...existing, ...structuredClone(fields) });
        notify(collection, id);
      },
      create: async (collection, fields) => {
        const id = `new-${fake.docs.size + 1}`;
        fake.docs.set(key(collection, id), structuredClone(fields));
        return id;
      },
      remove: async (collection, id) => {
        fake.docs.delete(key(collection, id));
        notify(collection, id);
      },
      listen: (collection, id, onSnapshot, onError) => {
        const listener = { onSnapshot, onError };
        const set = listeners.get(key(collection, id)) ?? new Set();
        set.add(listener);
        listeners.set(key(collection, id), set);
        queueMicrotask(() => set.has(listener) && onSnapshot(stored(collection, id)));
        return () => set.delete(listener);
      },
    },
    auth: {
      signIn: async (email, password) => {
        const account = fake.accounts.find((a) => a.email === email);
        if (!account || account.password !== password) throw new CloudError("auth/invalid-credential");
        fake.setAccount(account);
      },
      sendPasswordReset: async (email) => {
        if (!fake.accounts.some((a) => a.email === email)) throw new CloudError("auth/user-not-found");
        fake.resetMails.push(email);
      },
      signInMethods: async (email) => (fake.accounts.some((a) => a.email === email) ? ["password"] : []),
      signOut: async () => fake.setAccount(null),
      onTokenChanged: (callback) => {
        tokenCallbacks.add(callback);
        queueMicrotask(() => tokenCallbacks.has(callback) && callback(current && handle(current)));
        return () => tokenCallbacks.delete(callback);
      },
      getIdToken: async () => (current ? `token-${current.uid}` : null),
    },
    storage: {
      ref: (fullPath) => ({ fullPath }),
      downloadUrl: async (fullPath) => {
        const file = fake.files.get(fullPath);
        if (!file) throw new CloudError("storage/object-not-found");
        return file.url;
      },
      metadata: async (fullPath) => {
        const file = fake.files.get(fullPath);
        if (!file) throw new CloudError("storage/object-not-found");
        const { url: _url, ...meta } = file;
        return meta;
      },
    },
    call: async <Req, Res>(name: string, request: Req) => {
      fake.calls.push({ name, request: structuredClone(request) });
      return { data: (await fake.onCall(name, request)) as Res };
    },
  };

  const fake: FakeCloud = {
    binding,
    docs: new Map(),
    setDoc(collection, id, fields) {
      if (fields) fake.docs.set(key(collection, id), structuredClone(fields));
      else fake.docs.delete(key(collection, id));
      notify(collection, id);
    },
    failListeners(collection, id, code) {
      const set = listeners.get(key(collection, id));
      for (const listener of set ?? []) listener.onError(new CloudError(code));
      set?.clear();
    },
    listenerCount: (collection, id) => listeners.get(key(collection, id))?.size ?? 0,
    updates: [],
    calls: [],
    onCall: (name) => {
      if (name === "getDocs") return [];
      throw new CloudError("functions/not-found");
    },
    files: new Map(),
    accounts: [],
    resetMails: [],
    setAccount(account) {
      current = account;
      report();
    },
    claimsFail: false,
    holdClaims: false,
    releaseClaims() {
      const answers = held;
      held = [];
      answers.forEach((answer) => answer());
    },
  };
  return fake;
}
