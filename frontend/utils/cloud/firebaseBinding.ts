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

export function createFirebaseHandles(settings: CloudSettings): FirebaseHandles {
  const app = initializeApp(settings.firebase);
  // The stores the client's default set-up keeps a sign-in in, without its pop-up and redirect
  // helpers: the kiosk signs in with e-mail and password only, and in a web view that reads as Safari
  // the client loads those helpers from the internet before it reports anyone signed in (on a
  // stalling network the page stayed on its loader).
  const auth = initializeAuth(app, { persistence: [indexedDBLocalPersistence, browserLocalPersistence, browserSessionPersistence] });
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
