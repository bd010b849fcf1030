// The cloud client made once from the deployment settings: sign-in, server functions and the file
// store through the hosted services' web client, documents through the binding the settings choose.
import { initializeApp, type FirebaseApp } from "firebase/app";
import {
  browserLocalPersistence, browserSessionPersistence, connectAuthEmulator, fetchSignInMethodsForEmail,
  indexedDBLocalPersistence, initializeAuth, onIdTokenChanged, sendPasswordResetEmail,
  signInWithEmailAndPassword, signOut, type Auth,
} from "firebase/auth";
import { connectFunctionsEmulator, getFunctions, httpsCallable, type Functions } from "firebase/functions";
import {
  connectStorageEmulator, getDownloadURL, getMetadata, getStorage, ref, type FirebaseStorage,
} from "firebase/storage";
import type { CloudBinding, DocumentsBinding } from "./bindingTypes";
import { createDeferredDocuments } from "./deferredDocuments";
import { createLocalcloudDocuments } from "./localcloudDocuments";
import { splitHost, type CloudSettings } from "./settings";

export interface FirebaseHandles {
  app: FirebaseApp;
  auth: Auth;
  functions: Functions;
  storage: FirebaseStorage;
}

/** Set once a start has found any sign-in an earlier build kept in the client's indexed database. */
export const SIGN_IN_MOVED_KEY = "veltrano-sign-in-moved";

/**
 * The stores the client keeps a sign-in in, first choice first. Local storage, which the page reads
 * at once: the client's usual indexed database cost some 200 ms at every start before anyone was
 * reported signed in, and the client polled it every 800 ms. Until a start has looked there once,
 * the indexed database stays in the list, so that the client moves a sign-in kept there over.
 */
export function signInStores(moved: boolean) {
  return moved
    ? [browserLocalPersistence, browserSessionPersistence]
    : [browserLocalPersistence, indexedDBLocalPersistence, browserSessionPersistence];
}

function readMoved(): boolean {
  try {
    return window.localStorage.getItem(SIGN_IN_MOVED_KEY) === "1";
  } catch {
    return false;
  }
}

function markMoved(): void {
  try {
    window.localStorage.setItem(SIGN_IN_MOVED_KEY, "1");
  } catch {
    // Without local storage the client keeps nothing between starts either.
  }
}

export function createFirebaseHandles(settings: CloudSettings): FirebaseHandles {
  const app = initializeApp(settings.firebase);
  // Set up by hand rather than with the client's default: that one also brings the pop-up and
  // redirect helpers, which the kiosk never uses (it signs in with e-mail and password only), and in
  // a web view that reads as Safari the client loads them from the internet before it reports anyone
  // signed in (on a stalling network the page stayed on its loader).
  const auth = initializeAuth(app, { persistence: signInStores(readMoved()) });
  void auth.authStateReady().then(markMoved, () => undefined);
  const functions = getFunctions(app);
  const storage = getStorage(app, settings.firebase.storageBucket ? `gs://${settings.firebase.storageBucket}` : undefined);
  if (settings.emulatorHost) {
    const { host, port, origin } = splitHost(settings.emulatorHost);
    connectAuthEmulator(auth, origin, { disableWarnings: true });
    connectFunctionsEmulator(functions, host, port);
    connectStorageEmulator(storage, host, port);
  }
  return { app, auth, functions, storage };
}

export function createFirebaseBinding(settings: CloudSettings, handles = createFirebaseHandles(settings)): CloudBinding {
  const { app, auth, functions, storage } = handles;
  const getIdToken = async () => (auth.currentUser ? auth.currentUser.getIdToken() : null);
  let documents: DocumentsBinding;
  if (settings.documents === "firestore") {
    // Loaded with the first document read, not with the page.
    documents = createDeferredDocuments(async () => {
      const [{ getFirestore }, { createFirestoreDocuments }] = await Promise.all([
        import("firebase/firestore"),
        import("./firestoreDocuments"),
      ]);
      return createFirestoreDocuments(getFirestore(app));
    });
  } else {
    const origin = settings.emulatorHost ? splitHost(settings.emulatorHost).origin : "";
    documents = createLocalcloudDocuments({ origin, getIdToken });
  }
  return {
    documents,
    auth: {
      signIn: async (email, password) => {
        await signInWithEmailAndPassword(auth, email, password);
      },
      sendPasswordReset: (email) => sendPasswordResetEmail(auth, email),
      signInMethods: (email) => fetchSignInMethodsForEmail(auth, email),
      signOut: () => signOut(auth),
      onTokenChanged: (callback) =>
        onIdTokenChanged(auth, (user) =>
          callback(
            user && {
              uid: user.uid,
              email: user.email,
              getClaims: async () => (await user.getIdTokenResult()).claims,
            },
          ),
        ),
      getIdToken,
    },
    storage: {
      ref: (fullPath) => ref(storage, fullPath),
      downloadUrl: (fullPath) => getDownloadURL(ref(storage, fullPath)),
      metadata: async (fullPath) => {
        const meta = await getMetadata(ref(storage, fullPath));
        return { ...meta, fullPath: meta.fullPath, size: meta.size, contentType: meta.contentType };
      },
    },
    call: async <Req, Res>(name: string, request: Req) => {
      const result = await httpsCallable<Req, Res>(functions, name)(request);
      return { data: result.data };
    },
  };
}
