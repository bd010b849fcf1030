// A start with a cached configuration knows, before anything renders, what the kiosk is about to
// ask the cloud: the user's own document, then the cached workspace and facility, then the
// template the facility names, and, once the template is found unchanged, the metadata of every
// cached media file and the facts of its local copy. The providers ask one after another, each once the answer before it has come
// and the screen has drawn it; asking all of it as soon as the account is known lets each of them
// find its answer waiting. What the providers ask for, and when they act on it, stays theirs.
import type { CollectionName, IMedia } from "@/types/common";
import { getCloudBinding } from "@/utils/cloud/binding";
import { holdDoc, releaseHeldDocs } from "@/utils/cloud/db";
import { getFileMetaAhead } from "@/utils/cloud/storage";
import { localFilePath, statAhead } from "@/utils/filesystem";
import { hasShellBridge } from "@/utils/shell";
import { isSafeMediaId } from "./mediaCache";
import { VELTRANO_CACHE_KEY } from "./preferences";
import { getCoverStorePath, getMediaStorePath } from "./storagePaths";

/** How long the early answers wait for their readers (who normally come within a second or two). */
export const START_AHEAD_MS = 15_000;
/** The version of the cached configuration these are read from. */
const CACHE_VERSION = 1;

export type DocRef = { collection: CollectionName; id: string };
/** `files`: store paths of the cached media; `localFiles`: the full paths of their local copies. */
export type StartQuestions = { docs: DocRef[]; files: string[]; localFiles: string[] };

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);
const text = (value: unknown): string | undefined => (typeof value === "string" && value.length > 0 ? value : undefined);
const idOf = (value: unknown) => (isRecord(value) ? text(value.id) : undefined);

/** The store paths the media sync will ask about for these cached media (the same rules as the sync's). */
function mediaFiles(media: unknown): string[] {
  if (!Array.isArray(media)) return [];
  const files: string[] = [];
  for (const item of media) {
    if (!isRecord(item)) continue;
    const id = text(item.id);
    const workspaceId = text(item.workspaceId);
    if (!id || !workspaceId || !isSafeMediaId(id)) continue;
    const file = getMediaStorePath({ id, type: item.type as IMedia["type"], workspaceId });
    if (!file) continue;
    files.push(file);
    if (item.type === "video") files.push(getCoverStorePath({ id, workspaceId }));
  }
  return files;
}

/** The local copies the cached media point at (their local-file URLs), which the sync looks at. */
function localMediaFiles(media: unknown): string[] {
  if (!Array.isArray(media)) return [];
  const files: string[] = [];
  for (const item of media) {
    if (!isRecord(item) || !text(item.id) || !isSafeMediaId(item.id as string)) continue;
    for (const url of [item.url, item.coverUrl]) {
      const file = typeof url === "string" ? localFilePath(url) : undefined;
      if (file) files.push(file);
    }
  }
  return files;
}

/**
 * What the stored configuration text names: its workspace, its facility, the template the facility
 * names (else the cached bundle's template), and its media files. Nothing for text that is not the
 * configuration of this version (it will be reset), nor for entries that are not what they should be.
 */
export function cachedStartQuestions(stored: string | null): StartQuestions {
  let cache: unknown;
  try {
    cache = stored ? JSON.parse(stored) : undefined;
  } catch {
    return { docs: [], files: [], localFiles: [] };
  }
  if (!isRecord(cache) || cache._version !== CACHE_VERSION) return { docs: [], files: [], localFiles: [] };
  const facility = isRecord(cache.facility) ? cache.facility : undefined;
  const bundle = isRecord(cache.templateDocs) ? cache.templateDocs : undefined;
  const docs: DocRef[] = [];
  const workspaceId = idOf(cache.workspace);
  if (workspaceId) docs.push({ collection: "Workspace", id: workspaceId });
  const facilityId = idOf(facility);
  if (facilityId) docs.push({ collection: "facilities", id: facilityId });
  const templateId = idOf(facility?.template) ?? idOf(bundle?.template);
  if (templateId) docs.push({ collection: "templates", id: templateId });
  return { docs, files: mediaFiles(bundle?.media), localFiles: localMediaFiles(bundle?.media) };
}

function readStored(): string | null {
  try {
    return window.localStorage.getItem(VELTRANO_CACHE_KEY);
  } catch {
    return null;
  }
}

/**
 * At page start: asks for the facts of the cached media's local copies (in the shell), and, once
 * the account is known, opens the user's document and the cached
 * configuration's documents and asks for its media files' metadata, all at once, for
 * `START_AHEAD_MS`. Should another account sign in within that time, the documents opened for the
 * first one are closed.
 */
export function askAheadAtStart(stored = readStored()): void {
  const { docs, files, localFiles } = cachedStartQuestions(stored);
  if (hasShellBridge()) statAhead(localFiles, START_AHEAD_MS);
  let askedFor: string | undefined;
  let done = false;
  let unsubscribe: (() => void) | undefined;
  const stop = () => {
    done = true;
    unsubscribe?.();
  };
  unsubscribe = getCloudBinding().auth.onTokenChanged((account) => {
    if (done) return;
    const uid = account?.uid;
    if (askedFor !== undefined) {
      if (uid !== askedFor) {
        releaseHeldDocs();
        stop();
      }
      return;
    }
    if (!uid) return;
    askedFor = uid;
    holdDoc("users", uid, START_AHEAD_MS);
    for (const ref of docs) holdDoc(ref.collection, ref.id, START_AHEAD_MS);
    getFileMetaAhead(files, START_AHEAD_MS);
    setTimeout(stop, START_AHEAD_MS);
  });
  if (done) unsubscribe();
}
