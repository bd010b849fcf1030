// The page's access to the application-data directory. Every path here is relative to it; full
// paths and local-file URLs are built only from the directory the shell reported, so operations
// that need it wait for its answer.
import {
  convertFileSrc, downloadFile, fs, hasShellBridge, listen, path as shellPath, type FileInfo,
} from "@/utils/shell";
import { createEarlyAnswers } from "./earlyAnswers";

export type FileProgress = { path: string; total_bytes: number; transferred_bytes: number; percentage: number };

let directory: Promise<string> | undefined;

// File facts asked for ahead of their reader, by full path: at a start with a cached configuration
// the media check's questions are known before anything renders, and asked then its answers are
// waiting instead of coming back behind the first drawing.
const earlyStats = createEarlyAnswers<FileInfo>();

/** The absolute application-data directory (asked once per page; asked again after a failed answer). */
export function getAppDataDir(): Promise<string> {
  if (!directory) {
    const asked: Promise<string> = shellPath.appDataDir().then(
      (dir) => {
        console.log("app data directory: " + dir);
        return dir;
      },
      (error: unknown) => {
        // A failed look-up must not disable file operations for the page's life: the next one asks again.
        if (directory === asked) directory = undefined;
        throw error;
      },
    );
    directory = asked;
  }
  return directory;
}

/** Tests start each case as a fresh page. */
export function resetFilesystemForTests(): void {
  directory = undefined;
  earlyStats.clear();
}

/**
 * Asks now for the facts of these files (full paths), for a reader expected within `ms`
 * milliseconds: each answer is handed to the first `fileMeta` of its file in that time, once. A
 * failed early question is asked again by its reader; a file that is written meanwhile is asked anew.
 */
export function statAhead(fullPaths: string[], ms: number): void {
  earlyStats.ask(fullPaths, ms, (file) => fs.stat(file));
}

const statFile = (file: string): Promise<FileInfo> => earlyStats.take(file, () => fs.stat(file));

export async function fullPath(relative: string): Promise<string> {
  return `${await getAppDataDir()}/${relative}`;
}

export async function saveFile(url: string, relative: string): Promise<void> {
  const file = await fullPath(relative);
  // What was learnt of the file before it is written says nothing of it afterwards.
  earlyStats.forget(file);
  await downloadFile(url, file);
}

/** Subscribes to download progress; the returned operation ends the subscription. */
export function listenToFileSave(callback: (progress: FileProgress) => void): () => void {
  let stopped = false;
  let stop: (() => void) | undefined;
  void listen<FileProgress>("DOWNLOAD_PROGRESS", ({ payload }) => !stopped && callback(payload)).then((unlisten) => {
    if (stopped) unlisten();
    else stop = unlisten;
  });
  return () => {
    stopped = true;
    stop?.();
  };
}

export const readFile = async (relative: string) => fs.readTextFile(await fullPath(relative));
export const writeFile = async (relative: string, text: string) => {
  const file = await fullPath(relative);
  earlyStats.forget(file);
  return fs.writeTextFile(file, text);
};
export const ensureDirectoryExists = async (relative: string) =>
  fs.mkdir(await fullPath(relative), { recursive: true });
export const fileMeta = async (relative: string): Promise<FileInfo> => statFile(await fullPath(relative));
export const fileExists = async (relative: string) => fs.exists(await fullPath(relative));
export const makeFileSrc = async (relative: string) => convertFileSrc(await fullPath(relative));

// Local-file URLs carry a port and a secret that change at every start of the host; a URL kept
// from an earlier start is turned into this start's URL of the same file.
const localFileUrl = /^http:\/\/127\.0\.0\.1:\d+\/[A-Za-z0-9_-]+(\/.*)$/;

/** The absolute file path a local-file URL names, or undefined for any other URL. */
export function localFilePath(url: string | undefined): string | undefined {
  const match = url && localFileUrl.exec(url);
  if (!match) return undefined;
  try {
    return decodeURIComponent(match[1]);
  } catch {
    return undefined;
  }
}

/** The same file under this start's local-file URL; other URLs are returned unchanged. */
export function rebaseLocalFileUrl<T extends string | undefined>(url: T): T {
  const file = hasShellBridge() ? localFilePath(url) : undefined;
  return (file ? convertFileSrc(file) : url) as T;
}

if (hasShellBridge()) void getAppDataDir().catch((error) => console.error("No application-data directory", error));
