// The kiosk's own records: media with their loadable addresses, the local-cache plan and the
// bundle of documents one kiosk configuration needs.
import type { IContent, IMedia, IRegistrationConsent, ITemplate, ITool, ITrait } from "@/types/common";

/** A media document with the addresses the screens load. */
export interface MediaWithUrl extends IMedia {
  /** The store's download address until the local copy exists, then the local file address. */
  url: string;
  downloadUrl: string;
  /** Videos: the cover picture (the image stored under the video's id), download or local address. */
  coverUrl?: string;
  coverDownloadUrl?: string;
}

export type CloudAssetStatus = "new" | "updated" | "unchanged";

/** One media file to keep in the local cache. */
export interface CloudAsset {
  id: string;
  /** Relative to the application-data directory, e.g. "media/images/<id>.png". */
  filePath: string;
  coverFilePath?: string;
  contentType: string;
  downloadUrl: string;
  coverDownloadUrl?: string;
  status: CloudAssetStatus;
  totalBytes: number;
}

/** Everything one kiosk configuration needs. */
export interface TemplateDocs {
  /** The template after the facility's overrides. */
  template: ITemplate;
  /** The filled groups of `traitMap` in ascending key order, only those with an id. */
  traits: ITrait[];
  media: MediaWithUrl[];
  content: IContent[];
  tools: ITool[];
  consents: IRegistrationConsent[];
}
