// Where a media file lies, both in the file store and (relative) in the local cache.
import type { IMedia } from "@/types/common";

export const getImagePath = (id: string) => `media/images/${id}`;
export const getVideoPath = (id: string) => `media/videos/${id}`;
export const getPDFPath = (id: string) => `media/pdfs/${id}`;

/** "media/images/<id>" and so on; "" for a type without a folder of its own. */
export function getStoragePath(media: Pick<IMedia, "id" | "type">): string {
  switch (media.type) {
    case "image":
      return getImagePath(media.id);
    case "video":
      return getVideoPath(media.id);
    case "pdf":
      return getPDFPath(media.id);
    default:
      return "";
  }
}

export const getWorkspacePath = (workspaceId: string) => `Workspaces/${workspaceId}`;

/** File-store path of a media file; "" when its type has no folder. */
export function getMediaStorePath(media: Pick<IMedia, "id" | "type" | "workspaceId">): string {
  const local = getStoragePath(media);
  return local && `${getWorkspacePath(media.workspaceId)}/${local}`;
}

/** File-store path of a video's cover: the image stored under the video's own id. */
export const getCoverStorePath = (video: Pick<IMedia, "id" | "workspaceId">) =>
  `${getWorkspacePath(video.workspaceId)}/${getImagePath(video.id)}`;
