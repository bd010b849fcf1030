// Requests and records of the cloud data layer.
import type { Collection, CollectionName } from "./collections";
import type { DBProps } from "./sharedTypes";
import type { IFacility, IWorkspace } from "./documents";
import type { ITemplate } from "./template";

/** State of a live document. */
export type FetchStatus = "loading" | "error" | "success" | "empty";

export type FilterOp = "==" | "!=" | "<" | "<=" | ">" | ">=" | "in" | "not-in" | "array-contains" | "array-contains-any";

export interface FirestoreFilter<C extends CollectionName = CollectionName> {
  field: keyof Collection[C] & string;
  op: FilterOp;
  /** A list for "in". */
  value: unknown;
}

export interface GetDocsSort<C extends CollectionName = CollectionName> {
  by: keyof Collection[C] & string;
  order: "ASC" | "DESC";
}

/** Request of the list function `getDocs`. */
export interface GetDocsProps<C extends CollectionName = CollectionName> {
  collection: C;
  constraints?: FirestoreFilter<C>[];
  /** Fields to return besides the stamps; all fields when absent. */
  fields?: (keyof Collection[C] & string)[];
  sort?: GetDocsSort<C>;
}

export interface GetDocsResult<T = DBProps & Record<string, unknown>> {
  data: T[];
}

export type WorkspaceRecord = DBProps & Pick<IWorkspace, "isArchived" | "scope" | "title">;

export type FacilityRecord = DBProps &
  Pick<IFacility, "hasImage" | "location" | "managerId" | "title" | "workspaceId"> & {
    /** The facility's tile image, else the built-in default tile. */
    imageUrl: string;
  };

export type TemplateRecord = DBProps & Pick<ITemplate, "description" | "title" | "workspaceId">;
