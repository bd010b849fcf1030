// The real Firebase web client against localcloud: sign-in and its error codes, the admin claim,
// password reset into the outbox, the callable getDocs, file metadata and download URLs.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { deleteApp, initializeApp, type FirebaseApp } from "firebase/app";
import {
  connectAuthEmulator,
  fetchSignInMethodsForEmail,
  getAuth,
  sendPasswordResetEmail,
  signInWithEmailAndPassword,
  signOut,
  type Auth,
} from "firebase/auth";
import { connectFunctionsEmulator, getFunctions, httpsCallable, type Functions } from "firebase/functions";
import { connectStorageEmulator, getDownloadURL, getMetadata, getStorage, ref, type FirebaseStorage } from "firebase/storage";
import { startLocalcloud, type Localcloud } from "./localcloud-process";

const operator = { email: "operator@contract.test", password: "operator-contract-pass", uid: "u-op" };
const admin = { email: "admin@contract.test", password: "admin-contract-pass", uid: "u-ad" };
const locked = { email: "locked@contract.test", password: "locked-contract-pass", uid: "u-lk" };
const stamps = { created: 1, createdBy: "seed", updated: 1, updatedBy: "seed" };
const workspace = { scope: "qyx", isArchived: false, userById: {}, pendingUserByEmail: {}, traitTagById: {}, ...stamps };
const pictureBytes = Buffer.from(Array.from({ length: 4096 }, (_, i) => i % 251));

let cloud: Localcloud;
let apps: FirebaseApp[] = [];
let appCount = 0;

function client(): { auth: Auth; functions: Functions; storage: FirebaseStorage } {
  const app = initializeApp(
    {
      apiKey: "AIzaContractTestKeyForLocalcloud0000000",
      authDomain: "127.0.0.1",
      projectId: "demo-veltrano",
      storageBucket: "demo-veltrano.appspot.com",
      appId: "1:000000000000:web:contract",
    },
    `contract-${++appCount}`,
  );
  apps.push(app);
  const auth = getAuth(app);
  connectAuthEmulator(auth, cloud.origin, { disableWarnings: true });
  const functions = getFunctions(app);
  connectFunctionsEmulator(functions, "127.0.0.1", cloud.port);
  const storage = getStorage(app);
  connectStorageEmulator(storage, "127.0.0.1", cloud.port);
  return { auth, functions, storage };
}

beforeAll(async () => {
  cloud = await startLocalcloud(
    {
      documents: {
        Workspace: {
          "ws-a": { ...workspace, title: "Beta", userIds: [operator.uid] },
          "ws-b": { ...workspace, title: "Alpha", userIds: [operator.uid] },
          "ws-c": { ...workspace, title: "Gamma", userIds: [] },
          "ws-old": { ...workspace, title: "Archived", isArchived: true, userIds: [operator.uid] },
        },
        facilities: { "fac-1": { title: "Lobby", workspaceId: "ws-a", hasImage: true, ...stamps } },
      },
      files: [
        { path: "Workspaces/ws-a/media/images/m1", contentType: "image/png", bytes: pictureBytes },
        { path: "Workspaces/ws-c/media/images/m2", contentType: "image/jpeg", bytes: pictureBytes },
      ],
      users: [
        { email: operator.email, passwordEnv: "CONTRACT_OPERATOR_PASSWORD", uid: operator.uid },
        { email: admin.email, passwordEnv: "CONTRACT_ADMIN_PASSWORD", uid: admin.uid, admin: true },
        { email: locked.email, passwordEnv: "CONTRACT_LOCKED_PASSWORD", uid: locked.uid },
      ],
    },
    {
      CONTRACT_OPERATOR_PASSWORD: operator.password,
      CONTRACT_ADMIN_PASSWORD: admin.password,
      CONTRACT_LOCKED_PASSWORD: locked.password,
    },
  );
});

afterAll(async () => {
  await Promise.all(apps.map((a) => deleteApp(a)));
  apps = [];
  await cloud?.stop();
});

describe("sign-in", () => {
  it("signs in and reports the admin claim only for administrators", async () => {
    const { auth } = client();
    const op = await signInWithEmailAndPassword(auth, operator.email, operator.password);
    expect(op.user.uid).toBe(operator.uid);
    expect(op.user.email).toBe(operator.email);
    expect((await op.user.getIdTokenResult()).claims.admin).toBeUndefined();
    await signOut(auth);

    const ad = await signInWithEmailAndPassword(auth, admin.email, admin.password);
    const result = await ad.user.getIdTokenResult();
    expect(result.claims.admin).toBe(true);
    expect(result.signInProvider).toBe("password");
    expect(Date.parse(result.expirationTime) - Date.parse(result.issuedAtTime)).toBe(3600_000);
    // A forced refresh goes through the token endpoint and keeps the claim.
    const refreshed = await ad.user.getIdTokenResult(true);
    expect(refreshed.claims.admin).toBe(true);
    expect(refreshed.token).not.toBe("");
  });

  it.each([
    ["a wrong password", "auth/invalid-credential", operator.email, "wrong-password-1"],
    ["an unknown e-mail", "auth/invalid-credential", "nobody@contract.test", "whatever-123"],
    ["a malformed e-mail", "auth/invalid-email", "not-an-address", "whatever-123"],
    ["an empty e-mail", "auth/missing-email", "", "whatever-123"],
    ["an empty password", "auth/missing-password", operator.email, ""],
  ])("refuses %s with %s", async (_case, code, email, password) => {
    const { auth } = client();
    await expect(signInWithEmailAndPassword(auth, email, password)).rejects.toMatchObject({ code });
    expect(auth.currentUser).toBeNull();
  });

  it("answers auth/too-many-requests after repeated failures on one account", async () => {
    const { auth } = client();
    for (let i = 0; i < 5; i++)
      await expect(signInWithEmailAndPassword(auth, locked.email, "wrong-password-1")).rejects.toMatchObject({
        code: "auth/invalid-credential",
      });
    await expect(signInWithEmailAndPassword(auth, locked.email, locked.password)).rejects.toMatchObject({
      code: "auth/too-many-requests",
    });
    // Another account still signs in.
    await expect(signInWithEmailAndPassword(auth, operator.email, operator.password)).resolves.toBeTruthy();
  });

  it("lists sign-in methods and sends password resets into the outbox", async () => {
    const { auth } = client();
    expect(await fetchSignInMethodsForEmail(auth, operator.email)).toEqual(["password"]);
    expect(await fetchSignInMethodsForEmail(auth, "nobody@contract.test")).toEqual([]);
    await sendPasswordResetEmail(auth, operator.email);
    const mails = cloud.cli("outbox").trim().split("\n").map((l) => JSON.parse(l));
    expect(mails).toContainEqual(expect.objectContaining({ email: operator.email, requestType: "PASSWORD_RESET" }));
    await expect(sendPasswordResetEmail(auth, "nobody@contract.test")).rejects.toMatchObject({ code: "auth/user-not-found" });
    await expect(sendPasswordResetEmail(auth, "bad")).rejects.toMatchObject({ code: "auth/invalid-email" });
  });
});

describe("getDocs", () => {
  it("lists a member's workspaces with filters, projection and sort", async () => {
    const { auth, functions } = client();
    await signInWithEmailAndPassword(auth, operator.email, operator.password);
    const getDocs = httpsCallable(functions, "getDocs");
    const { data } = await getDocs({
      collection: "Workspace",
      constraints: [
        { field: "scope", op: "==", value: "qyx" },
        { field: "isArchived", op: "==", value: false },
        { field: "userIds", op: "array-contains", value: operator.uid },
      ],
      fields: ["isArchived", "scope", "title"],
      sort: { by: "title", order: "ASC" },
    });
    expect(data).toEqual([
      { id: "ws-b", title: "Alpha", scope: "qyx", isArchived: false, ...stamps },
      { id: "ws-a", title: "Beta", scope: "qyx", isArchived: false, ...stamps },
    ]);
  });

  it("denies a member listing workspaces without its own userIds constraint", async () => {
    const { auth, functions } = client();
    await signInWithEmailAndPassword(auth, operator.email, operator.password);
    await expect(
      httpsCallable(functions, "getDocs")({ collection: "Workspace", constraints: [{ field: "scope", op: "==", value: "qyx" }] }),
    ).rejects.toMatchObject({ code: "functions/permission-denied" });
  });

  it("lets an administrator list every workspace and refuses a signed-out caller", async () => {
    const { auth, functions } = client();
    await expect(httpsCallable(functions, "getDocs")({ collection: "Workspace" })).rejects.toMatchObject({
      code: "functions/unauthenticated",
    });
    await signInWithEmailAndPassword(auth, admin.email, admin.password);
    const { data } = await httpsCallable(functions, "getDocs")({ collection: "Workspace", sort: { by: "title", order: "DESC" } });
    expect((data as { id: string }[]).map((d) => d.id)).toEqual(["ws-c", "ws-a", "ws-old", "ws-b"]);
  });
});

describe("file store", () => {
  it("gives metadata and a download URL whose bytes and ranges are served", async () => {
    const { auth, storage } = client();
    await signInWithEmailAndPassword(auth, operator.email, operator.password);
    const file = ref(storage, "Workspaces/ws-a/media/images/m1");
    const meta = await getMetadata(file);
    expect(meta.fullPath).toBe("Workspaces/ws-a/media/images/m1");
    expect(meta.size).toBe(4096);
    expect(meta.contentType).toBe("image/png");
    const url = await getDownloadURL(file);
    expect(url.startsWith(`${cloud.origin}/v0/b/`)).toBe(true);
    // The download URL works without any sign-in, as the host's downloader fetches it.
    const whole = await fetch(url);
    expect(whole.headers.get("content-length")).toBe("4096");
    expect(Buffer.from(await whole.arrayBuffer()).equals(pictureBytes)).toBe(true);
    const part = await fetch(url, { headers: { Range: "bytes=10-19" } });
    expect(part.status).toBe(206);
    expect(Buffer.from(await part.arrayBuffer()).equals(pictureBytes.subarray(10, 20))).toBe(true);
  });

  it.each([
    ["a missing object", "storage/object-not-found", "Workspaces/ws-a/media/images/none"],
    ["another workspace's object", "storage/unauthorized", "Workspaces/ws-c/media/images/m2"],
  ])("refuses %s with %s", async (_case, code, path) => {
    const { auth, storage } = client();
    await signInWithEmailAndPassword(auth, operator.email, operator.password);
    await expect(getMetadata(ref(storage, path))).rejects.toMatchObject({ code });
    await expect(getDownloadURL(ref(storage, path))).rejects.toMatchObject({ code });
  });
});

describe("documents API with the client's ID token", () => {
  it("reads, updates and streams a facility", async () => {
    const { auth } = client();
    const { user } = await signInWithEmailAndPassword(auth, operator.email, operator.password);
    const token = await user.getIdToken();
    const headers = { Authorization: `Bearer ${token}`, "Content-Type": "application/json" };
    const read = await (await fetch(`${cloud.origin}/v1/documents/facilities/fac-1`, { headers })).json();
    expect(read).toMatchObject({ id: "fac-1", exists: true, data: { title: "Lobby" } });

    const controller = new AbortController();
    const stream = await fetch(`${cloud.origin}/v1/listen/facilities/fac-1?token=${encodeURIComponent(token)}`, {
      signal: controller.signal,
    });
    const reader = stream.body!.getReader();
    let text = "";
    const until = async (pattern: RegExp) => {
      while (!pattern.test(text)) {
        const { value, done } = await reader.read();
        if (done) throw new Error(`stream ended: ${text}`);
        text += new TextDecoder().decode(value);
      }
    };
    await until(/event: snapshot\ndata: .*"Lobby"/);
    const patch = await fetch(`${cloud.origin}/v1/documents/facilities/fac-1`, {
      method: "PATCH",
      headers,
      body: JSON.stringify({ data: { companyName: "ACME", updatedBy: user.uid, updated: 2 } }),
    });
    expect(await patch.json()).toEqual({ id: "fac-1", data: { companyName: "ACME", updatedBy: user.uid, updated: 2 } });
    await until(/"companyName":"ACME"/);
    controller.abort();

    const missing = await fetch(`${cloud.origin}/v1/documents/facilities/none`, {
      method: "PATCH",
      headers,
      body: JSON.stringify({ data: { companyName: "x" } }),
    });
    expect(missing.status).toBe(404);
    expect((await missing.json()).error.code).toBe("not-found");
  });
});
