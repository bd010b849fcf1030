// Read access to the file store.
import { getCloudBinding, type FileMeta, type FileRef } from "./binding";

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

/** The object's metadata (`fullPath`, `size` in bytes, `contentType`, ...). */
export function getFileMeta(filePath: string, workspaceId?: string): Promise<FileMeta> {
  return getCloudBinding().storage.metadata(getFileStorePath(filePath, workspaceId));
}

export function getFacilityImagePath(id: string): string {
  return `facilities/${id}/image`;
}
