// The generated demo seed imported into localcloud and read as the kiosk reads it, through the
// Firebase web client: lists, documents, every media file of the main template, the tool page.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { execFileSync, spawn, type ChildProcess } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { deleteApp, initializeApp, type FirebaseApp } from "firebase/app";
import { connectAuthEmulator, getAuth, signInWithEmailAndPassword } from "firebase/auth";
import { connectFunctionsEmulator, getFunctions, httpsCallable } from "firebase/functions";
import { connectStorageEmulator, getDownloadURL, getMetadata, getStorage, ref } from "firebase/storage";
import { localcloudBin } from "./localcloud-process";

const repo = resolve(__dirname, "../../..");
const passwords = { LOCALCLOUD_DEMO_OPERATOR_PASSWORD: "operator-demo-test", LOCALCLOUD_DEMO_ADMIN_PASSWORD: "admin-demo-test" };
let work: string;
let child: ChildProcess;
let port: number;
let app: FirebaseApp;

beforeAll(async () => {
  work = mkdtempSync(join(tmpdir(), "localcloud-demo-"));
  const env = { ...process.env, ...passwords, LOCALCLOUD_BIN: localcloudBin };
  execFileSync(join(repo, "demo/seed.sh"), [join(work, "data")], { env, stdio: "pipe" });
  // The demo tool page's address names the default port; the test uses a free one instead.
  child = spawn(localcloudBin, ["serve", "--data", join(work, "data"), "--port", "0"], { stdio: ["ignore", "pipe", "inherit"] });
  port = await new Promise<number>((ok, fail) => {
    let out = "";
    child.stdout!.on("data", (c) => {
      out += String(c);
      const m = /127\.0\.0\.1:(\d+)/.exec(out);
      if (m) ok(Number(m[1]));
    });
    child.on("exit", (code) => fail(new Error(`localcloud exited with ${code}`)));
  });
  app = initializeApp({ apiKey: "AIzaDemoSeedTestKeyForLocalcloud0000000", projectId: "demo-veltrano",
    storageBucket: "demo-veltrano.appspot.com", appId: "1:0:web:demo" }, "demo-seed");
  connectAuthEmulator(getAuth(app), `http://127.0.0.1:${port}`, { disableWarnings: true });
  connectFunctionsEmulator(getFunctions(app), "127.0.0.1", port);
  connectStorageEmulator(getStorage(app), "127.0.0.1", port);
}, 180_000);

afterAll(async () => {
  if (app) await deleteApp(app);
  if (child && child.exitCode === null) {
    const exited = new Promise((ok) => child.once("exit", ok));
    child.kill("SIGTERM");
    await exited;
  }
  rmSync(work, { recursive: true, force: true });
});

describe("demo seed", () => {
  it("lets the operator list workspaces, facilities and templates as the settings screen does", async () => {
    const { user } = await signInWithEmailAndPassword(getAuth(app), "operator@veltrano.test", passwords.LOCALCLOUD_DEMO_OPERATOR_PASSWORD);
    const getDocs = httpsCallable(getFunctions(app), "getDocs");
    const workspaces = (await getDocs({
      collection: "Workspace",
      constraints: [{ field: "scope", op: "==", value: "qyx" }, { field: "isArchived", op: "==", value: false },
        { field: "userIds", op: "array-contains", value: user.uid }],
      sort: { by: "title", order: "ASC" }, fields: ["isArchived", "scope", "title"],
    })).data as { id: string }[];
    expect(workspaces.map((w) => w.id)).toEqual(["ws-demo"]);
    const facilities = (await getDocs({
      collection: "facilities", fields: ["hasImage", "location", "managerId", "title", "workspaceId"],
      constraints: [{ field: "workspaceId", op: "in", value: ["ws-demo"] }], sort: { by: "title", order: "ASC" },
    })).data as { id: string; hasImage?: boolean }[];
    expect(facilities.map((f) => f.id)).toEqual(["fac-annex", "fac-lobby"]);
    const tile = await getDownloadURL(ref(getStorage(app), "Workspaces/ws-demo/facilities/fac-lobby/image"));
    expect((await fetch(tile)).headers.get("content-type")).toBe("image/jpeg");
    const templates = (await getDocs({ collection: "templates", fields: ["description", "title", "workspaceId"],
      constraints: [{ field: "workspaceId", op: "in", value: ["ws-demo"] }] })).data as { title: string }[];
    expect(templates.map((t) => t.title).sort()).toEqual(["Discovery Tour", "Quick Welcome"]);
  });

  it("serves every media file of the main template with its content type, the video's cover and a three-page PDF", async () => {
    await signInWithEmailAndPassword(getAuth(app), "admin@veltrano.test", passwords.LOCALCLOUD_DEMO_ADMIN_PASSWORD);
    const seedDir = join(repo, "demo/seed/documents");
    const media = ["med-bg", "med-logo", "med-cover", "med-video", "med-qr", "med-pdf"].map((id) => ({
      id, ...JSON.parse(readFileSync(join(seedDir, "Media", `${id}.json`), "utf8")),
    }));
    const expected: Record<string, string> = { "med-logo": "image/svg+xml", "med-qr": "image/png", "med-video": "video/mp4",
      "med-pdf": "application/pdf", "med-bg": "image/jpeg", "med-cover": "image/jpeg" };
    for (const m of media) {
      const folder = { image: "images", video: "videos", pdf: "pdfs" }[m.type as "image" | "video" | "pdf"];
      const meta = await getMetadata(ref(getStorage(app), `Workspaces/${m.workspaceId}/media/${folder}/${m.id}`));
      expect(meta.contentType, m.id).toBe(expected[m.id]);
      expect(meta.size, m.id).toBeGreaterThan(0);
    }
    const cover = await getMetadata(ref(getStorage(app), "Workspaces/ws-demo/media/images/med-video"));
    expect(cover.contentType).toBe("image/jpeg");
    const pdf = Buffer.from(await (await fetch(await getDownloadURL(ref(getStorage(app), "Workspaces/ws-demo/media/pdfs/med-pdf")))).arrayBuffer());
    expect(pdf.subarray(0, 5).toString()).toBe("%PDF-");
    expect(pdf.toString("latin1").match(/\/Type\s*\/Page[^s]/g)).toHaveLength(3);
  });

  it("serves the demo tool page locally", async () => {
    const page = await fetch(`http://127.0.0.1:${port}/static/tool/index.html`);
    expect(page.status).toBe(200);
    const html = await page.text();
    for (const id of ['id="name"', 'id="level"', 'id="start"']) expect(html).toContain(id);
  });
});
