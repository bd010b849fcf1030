// What the kiosk needs of a cloud client: documents, sign-in, the file store and server functions.
// Types only, so that the implementations and the module that chooses one share them without a circle.

/** A stored document: its id beside its stored fields. */
export interface StoredDoc {
  id: string;
  data: Record<string, unknown>;
}

export interface DocumentsBinding {
  /** null when the document does not exist. */
  get(collection: string, id: string): Promise<StoredDoc | null>;
  /** Replaces each named top-level field; rejects when the document does not exist. */
  update(collection: string, id: string, fields: Record<string, unknown>): Promise<void>;
  /** Adds a document, the database choosing its id. */
  create(collection: string, fields: Record<string, unknown>): Promise<string>;
  remove(collection: string, id: string): Promise<void>;
  /** Live listener; `onError` is called at most once, after which nothing more arrives. */
  listen(
    collection: string,
    id: string,
    onSnapshot: (doc: StoredDoc | null) => void,
    onError: (error: unknown) => void,
  ): () => void;
}

/** The signed-in account as the account service reports it. */
export interface AccountHandle {
  uid: string;
  email: string | null;
  /** Claims of the current identity token. */
  getClaims(): Promise<Record<string, unknown>>;
}

export interface AuthBinding {
  signIn(email: string, password: string): Promise<void>;
  sendPasswordReset(email: string): Promise<void>;
  signInMethods(email: string): Promise<string[]>;
  signOut(): Promise<void>;
  /** Called on sign-in, sign-out and every change of the identity token. */
  onTokenChanged(callback: (account: AccountHandle | null) => void): () => void;
  /** The current identity token, or null when signed out. */
  getIdToken(): Promise<string | null>;
}

export interface FileMeta {
  fullPath: string;
  size: number;
  contentType?: string;
  [key: string]: unknown;
}

export interface FileRef {
  fullPath: string;
}

export interface StorageBinding {
  ref(fullPath: string): FileRef;
  downloadUrl(fullPath: string): Promise<string>;
  metadata(fullPath: string): Promise<FileMeta>;
}

export interface CloudBinding {
  documents: DocumentsBinding;
  auth: AuthBinding;
  storage: StorageBinding;
  /** Calls a server function; resolves to its result (`data` holds the answer). */
  call<Req, Res>(name: string, request: Req): Promise<{ data: Res }>;
}
