// Utility types shared by every stored record.

/** Stamps every stored document carries. Writers never set them by hand: the data layer does. */
export interface DBProps {
  readonly id: string;
  /** UTC time stamp; this client writes milliseconds since 1970-01-01, other writers may store text. */
  readonly created: number | string;
  readonly createdBy: string;
  readonly updated: number | string;
  readonly updatedBy: string;
}

/** The names of the stamps, in their canonical order. */
export const dbProps = ["id", "created", "createdBy", "updated", "updatedBy"] as const satisfies readonly (keyof DBProps)[];

/** A document body without its stamps (what a writer passes). */
export type OmitDBProps<T> = Omit<T, keyof DBProps>;

export interface MultiLanguage<T> {
  en: T;
  es?: T;
  fr?: T;
  pt?: T;
}

export type MultiLanguageString = MultiLanguage<string>;

export type Language = keyof MultiLanguage<unknown>;

export interface WorkspaceAndEvent {
  eventId: string;
  workspaceId: string;
}

export interface Location {
  city: string;
  /** Two-letter ISO country code. */
  country: string;
  /** Two-letter ISO state code. */
  state?: string;
  lat: number;
  lng: number;
  timezone: string;
}
