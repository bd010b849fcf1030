// The media half of a loading run: plan each media file against the local copy, download what is
// new or changed with progress, then point the media at their local files.
import isEqual from "lodash-es/isEqual";
import type { CloudAsset, CloudAssetStatus, MediaWithUrl, TemplateDocs } from "@/src/types";
import { getFileMeta, getFileUrl } from "@/utils/cloud";
import {
  ensureDirectoryExists, fileMeta, fullPath, listenToFileSave, localFilePath, makeFileSrc, rebaseLocalFileUrl,
  saveFile,
} from "@/utils/filesystem";
import { fs } from "@/utils/shell";
import type { LoadingStatus } from "./loadingRun";
import { loadingErrors } from "./loadingRun";
import { getCoverStorePath, getImagePath, getMediaStorePath, getStoragePath } from "./storagePaths";

const extensions: Record<string, string> = {
  "image/svg+xml": "svg",
  "image/jpeg": "jpg",
  "image/png": "png",
  "video/mp4": "mp4",
};

/** The local file extension for a content type; "" for any type not listed. */
export function getFileExtension(contentType: string | undefined): string {
  return (contentType && extensions[contentType]) || "";
}

const withExtension = (path: string, contentType?: string) => {
  const ext = getFileExtension(contentType);
  return ext ? `${path}.${ext}` : path;
};

// C0 and C1 control characters and DEL: never part of a file name here.
const CONTROL = /[\u0000-\u001f\u007f-\u009f]/;
const LONE_SURROGATE = /[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/;

/**
 * A media id becomes a file name, so it must be exactly one path segment: not empty, no "/" or "\\",
 * no control character, not "." or "..", and text that has a UTF-8 form (no lone surrogate).
 * Any letters, spaces and signs are fine; local-file URLs carry the name percent-encoded.
 */
export function isSafeMediaId(id: string): boolean {
  return (
    id.length > 0 && id !== "." && id !== ".." && !/[/\\]/.test(id) && !CONTROL.test(id) && !LONE_SURROGATE.test(id)
  );
}

/** A plan entry; the cover is planned and checked like a file of its own. */
export type PlannedAsset = CloudAsset & { coverStatus?: CloudAssetStatus; coverTotalBytes?: number };

async function localStatus(relative: string, size: number): Promise<CloudAssetStatus> {
  // One question to the shell, not two: a file that can't be looked at is not there.
  let local: number;
  try {
    local = (await fileMeta(relative)).size;
  } catch {
    return "new";
  }
  return local === size ? "unchanged" : "updated";
}

const needsDownload = (asset: PlannedAsset) =>
  asset.status !== "unchanged" || (asset.coverFilePath !== undefined && asset.coverStatus !== "unchanged");

/** The plans of the given media; media that can't have a local file of their own are left out. */
export async function getCloudAssets(media: MediaWithUrl[]): Promise<PlannedAsset[]> {
  const plans = await Promise.all(
    media.map(async (item): Promise<PlannedAsset | undefined> => {
      if (!isSafeMediaId(item.id)) {
        console.warn(`Skipping media with an unusable id: ${JSON.stringify(item.id)}`);
        return undefined;
      }
      const storagePath = getStoragePath(item);
      if (!storagePath) {
        console.warn(`Skipping media ${item.id} of type ${String(item.type)}: no folder for it`);
        return undefined;
      }
      const storePath = getMediaStorePath(item);
      const isVideo = item.type === "video";
      const [meta, coverMeta] = await Promise.all([
        getFileMeta(storePath),
        isVideo ? getFileMeta(getCoverStorePath(item)) : Promise.resolve(undefined),
      ]);
      const filePath = withExtension(storagePath, meta.contentType);
      const coverFilePath = coverMeta ? withExtension(getImagePath(item.id), coverMeta.contentType) : undefined;
      const [status, coverStatus] = await Promise.all([
        localStatus(filePath, meta.size),
        coverFilePath && coverMeta ? localStatus(coverFilePath, coverMeta.size) : Promise.resolve(undefined),
      ]);
      // A download address is asked for only where a download follows: an unchanged start costs one
      // metadata request a file, not two.
      const fetchesMain = status !== "unchanged";
      const fetchesCover = isVideo && coverFilePath !== undefined && (fetchesMain || coverStatus !== "unchanged");
      const [downloadUrl, coverDownloadUrl] = await Promise.all([
        fetchesMain ? getFileUrl(storePath) : Promise.resolve(item.downloadUrl ?? ""),
        fetchesCover ? getFileUrl(getCoverStorePath(item)) : Promise.resolve(item.coverDownloadUrl),
      ]);
      const plan: PlannedAsset = {
        id: item.id, filePath, contentType: meta.contentType ?? "", downloadUrl, status, totalBytes: meta.size,
      };
      if (coverFilePath) {
        Object.assign(plan, { coverFilePath, coverDownloadUrl, coverStatus, coverTotalBytes: coverMeta?.size });
      }
      return plan;
    }),
  );
  return plans.filter((plan): plan is PlannedAsset => plan !== undefined);
}

// One writer per destination across the page: a newer run joins a download still under way.
const running = new Map<string, Promise<void>>();

async function downloadChecked(url: string, relative: string, expectedSize: number | undefined): Promise<void> {
  const key = await fullPath(relative);
  let download = running.get(key);
  if (!download) {
    download = (async () => {
      await saveFile(url, relative);
      const written = (await fileMeta(relative)).size;
      if (expectedSize !== undefined && written !== expectedSize) {
        throw new Error(`${relative}: ${written} bytes written, ${expectedSize} expected`);
      }
    })().finally(() => running.delete(key));
    running.set(key, download);
  }
  return download;
}

async function downloadAsset(asset: PlannedAsset): Promise<void> {
  const mainDownloaded = asset.status !== "unchanged";
  if (mainDownloaded) await downloadChecked(asset.downloadUrl, asset.filePath, asset.totalBytes);
  // A cover follows its video, and is repaired on its own when it alone is missing or wrong.
  if (asset.coverFilePath && asset.coverDownloadUrl && (mainDownloaded || asset.coverStatus !== "unchanged")) {
    await downloadChecked(asset.coverDownloadUrl, asset.coverFilePath, asset.coverTotalBytes);
  }
}

/** Points every planned media at its local files; others keep their URLs. */
export async function localizeMedia(media: MediaWithUrl[], plan: PlannedAsset[]): Promise<MediaWithUrl[]> {
  const byId = new Map(plan.map((asset) => [asset.id, asset]));
  return Promise.all(
    media.map(async (item) => {
      const asset = byId.get(item.id);
      if (!asset) return item;
      const localized: MediaWithUrl = { ...item, url: await makeFileSrc(asset.filePath) };
      if (asset.coverFilePath) localized.coverUrl = await makeFileSrc(asset.coverFilePath);
      else delete localized.coverUrl;
      return localized;
    }),
  );
}

/** Offline: whether the local file behind every media URL is there. */
export async function allMediaFilesExist(media: MediaWithUrl[]): Promise<boolean> {
  const present = await Promise.all(
    media.map(async (item) => {
      const file = localFilePath(item.url);
      return file !== undefined && (await fs.exists(file).catch(() => false));
    }),
  );
  return present.every(Boolean);
}

export const PROGRESS_INTERVAL_MS = 50;

export type MediaSyncContext = {
  setStatus(status: LoadingStatus): void;
  setAssetProgress(progress: number): void;
  setError(text: string): void;
  isCurrent(): boolean;
  updateTemplateDocs(update: (previous: TemplateDocs | undefined) => TemplateDocs | undefined): void;
};

export type MediaSync = ReturnType<typeof createMediaSync>;

/** The media sync of one loading run. */
export function createMediaSync(ctx: MediaSyncContext) {
  let stopPublishing: (() => void) | undefined;
  const setProgress = (value: number) => ctx.isCurrent() && ctx.setAssetProgress(value);

  const fail = (error: unknown) => {
    console.error("Media sync failed", error);
    if (ctx.isCurrent()) ctx.setError(loadingErrors.download);
  };

  async function download(assets: PlannedAsset[]) {
    // One entry per asset: its main file, or its cover when only the cover is repaired (else the bar
    // would stand at 0 through the whole repair). A cover that follows its video is not counted.
    const entries = await Promise.all(
      assets.map(async (asset) => {
        const coverOnly = asset.status === "unchanged" && asset.coverFilePath !== undefined;
        return coverOnly
          ? { path: await fullPath(asset.coverFilePath!), transferred: 0, total: asset.coverTotalBytes ?? 0 }
          : { path: await fullPath(asset.filePath), transferred: 0, total: asset.totalBytes };
      }),
    );
    const publish = () => {
      const total = entries.reduce((sum, e) => sum + e.total, 0);
      setProgress(total > 0 ? entries.reduce((sum, e) => sum + e.transferred, 0) / total : -1);
    };
    const timer = setInterval(publish, PROGRESS_INTERVAL_MS);
    const unlisten = listenToFileSave((progress) => {
      const entry = entries.find((e) => e.path === progress.path);
      if (!entry) return;
      entry.transferred = progress.transferred_bytes;
      entry.total = progress.total_bytes;
    });
    stopPublishing = () => {
      clearInterval(timer);
      unlisten();
    };
    try {
      for (const folder of ["media/images", "media/videos", "media/pdfs"]) await ensureDirectoryExists(folder);
      await Promise.all(assets.map(downloadAsset));
    } finally {
      stopPublishing();
      stopPublishing = undefined;
    }
  }

  return {
    reset() {
      stopPublishing?.();
      setProgress(-1);
    },
    cancel() {
      stopPublishing?.();
    },
    allMediaFilesExist: (docs: TemplateDocs) => allMediaFilesExist(docs.media),
    async run(docs: TemplateDocs): Promise<void> {
      let plan: PlannedAsset[];
      try {
        plan = await getCloudAssets(docs.media);
      } catch (error) {
        return fail(error);
      }
      if (!ctx.isCurrent()) return;
      const wanted = plan.filter(needsDownload);
      if (wanted.length) {
        ctx.setStatus("getting-assets");
        try {
          await download(wanted);
        } catch (error) {
          return fail(error);
        }
        if (!ctx.isCurrent()) return;
      }
      let media: MediaWithUrl[];
      try {
        media = await localizeMedia(docs.media, plan);
      } catch (error) {
        return fail(error);
      }
      if (!ctx.isCurrent()) return;
      setProgress(-1);
      if (!isEqual(media, docs.media)) ctx.updateTemplateDocs((previous) => previous && { ...previous, media });
      ctx.setStatus("done");
    },
  };
}

/** A cached bundle's local-file URLs moved to this start's listener (port and secret change). */
export function rebaseMediaUrls(docs: TemplateDocs | undefined): TemplateDocs | undefined {
  if (!docs) return docs;
  return {
    ...docs,
    media: docs.media.map((item) => ({
      ...item,
      url: rebaseLocalFileUrl(item.url),
      ...(item.coverUrl !== undefined ? { coverUrl: rebaseLocalFileUrl(item.coverUrl) } : {}),
    })),
  };
}
