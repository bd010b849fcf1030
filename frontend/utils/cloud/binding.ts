// The one seam between the data layer and the hosted services. Everything above it is shared code;
// tests install an in-process fake with `setCloudBinding`.
import type { CloudBinding } from "./bindingTypes";
import { createFirebaseBinding } from "./firebaseBinding";
import { getCloudSettings } from "./settings";

export type {
  AccountHandle, AuthBinding, CloudBinding, DocumentsBinding, FileMeta, FileRef, StorageBinding, StoredDoc,
} from "./bindingTypes";

let installed: CloudBinding | undefined;

/** Installs a binding (tests: a fake); undefined goes back to the default made from the settings. */
export function setCloudBinding(binding: CloudBinding | undefined): void {
  installed = binding;
}

let made: CloudBinding | undefined;
/** The binding in use, read at every call so a fake installed later still takes effect. */
export function getCloudBinding(): CloudBinding {
  if (installed) return installed;
  made ??= createFirebaseBinding(getCloudSettings());
  return made;
}

/** Makes the cloud client now (page start-up) rather than at its first use. */
export function initCloud(): void {
  getCloudBinding();
}
