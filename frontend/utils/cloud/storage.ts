// Read access to the file store.
import { createEarlyAnswers, type EarlyAnswers } from "../earlyAnswers";
import { getCloudBinding, type FileMeta, type FileRef, type StorageBinding } from "./binding";

/** The store path: under `Workspaces/<workspaceId>/` when a workspace is given. */
export function getFileStorePath(filePath: string, workspaceId?: string): string {
  return workspaceId ? `Workspaces/${workspaceId}/${filePath}` : filePath;
}

export function getRef(filePath: string, workspaceId?: string): FileRef {
  return getCloudBinding().storage.ref(getFileStorePath(filePath, workspaceId));
}

/** The object's download address; rejects when it does not exist or may not be read. */
export function getFileUrl(filePath: string, workspaceId?: string): Promise<string> {
  return getCloudBinding().storage.downloadUrl(getFileStorePath(filePath, workspaceId));
}

// Metadata asked for ahead of its reader, per binding (tests install a new binding for each case).
const early = new WeakMap<StorageBinding, EarlyAnswers<FileMeta>>();
function earlyOf(storage: StorageBinding): EarlyAnswers<FileMeta> {
  let kept = early.get(storage);
  if (!kept) early.set(storage, (kept = createEarlyAnswers()));
  return kept;
}

/**
 * Asks for the metadata of these store paths now, for a reader expected within `ms` milliseconds
 * (a page start that knows its media): each answer is handed to the first `getFileMeta` of its
 * path in that time, once. An early question that failed is asked again by its reader.
 */
export function getFileMetaAhead(fullPaths: string[], ms: number): void {
  const storage = getCloudBinding().storage;
  earlyOf(storage).ask(fullPaths, ms, (path) => storage.metadata(path));
}

/** The object's metadata (`fullPath`, `size` in bytes, `contentType`, ...). */
export function getFileMeta(filePath: string, workspaceId?: string): Promise<FileMeta> {
  const storage = getCloudBinding().storage;
  const path = getFileStorePath(filePath, workspaceId);
  return earlyOf(storage).take(path, () => storage.metadata(path));
}

export function getFacilityImagePath(id: string): string {
  return `facilities/${id}/image`;
}
