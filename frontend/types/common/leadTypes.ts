// Visitor session records. The kiosk keeps them in memory only.
import type { DBProps, WorkspaceAndEvent } from "./sharedTypes";

export type AppStatus = "init" | "screensaver" | "register" | "opt-in" | "active";

export type EndSessionMethod = "early-button" | "final-button" | "settings" | "timeout-button" | "timeout-auto";

/** One recorded answer. */
export interface SessionTrait {
  /** The `en` text of the question's title. */
  groupTitle: string;
  /** The chosen value's id. */
  traitId?: string;
  /** The `en` text of the value's title. */
  title: string;
}

export interface SessionMetric {
  duration?: number;
  groupTitle?: string;
  title?: string;
}

export type MediaStatus = "pending" | "uploaded" | "failed";

/** A stored session of another client. */
export interface LeadSession {
  appName: string;
  appTitle?: string;
  deviceName?: string;
  endMethod?: EndSessionMethod;
  mediaStatus?: MediaStatus;
  metrics?: SessionMetric[];
  momentId?: number;
  templateId?: string;
  traits?: SessionTrait[];
}

export interface LeadConsent {
  title?: string;
  accepted?: boolean | null;
  acceptedSubItems?: string[];
}

export interface SmartProperty {
  name?: string;
  number?: number;
  text?: string;
}

export type LeadTemperature = "hot" | "warm" | "cold";

/** Lead properties the kiosk's drop-down questions may write under their own name. */
export const helperLeadProperties = [
  "apiDataStatus", "badge", "crmSync", "consents", "followUp", "followUpGroup", "followUpUserId",
  "geoCodingStatus", "name", "notes", "optIn", "processingStatus", "smartPropertyFailure", "temp",
] as const;

export type HelperLeadProperty = (typeof helperLeadProperties)[number];

export interface LeadHelperProperties {
  apiDataStatus?: "pending" | "completed" | "failed";
  badge?: string;
  crmSync?: "pending" | "synced" | "failed";
  consents?: LeadConsent[];
  followUp?: boolean;
  followUpGroup?: string;
  followUpUserId?: string;
  geoCodingStatus?: "completed" | "failed";
  /** Set by the server: first and last name, or the e-mail. */
  name?: string;
  notes?: string;
  optIn?: boolean;
  processingStatus?: "processing" | "completed" | "failed";
  smartPropertyFailure?: boolean;
  temp?: LeadTemperature;
}

export interface LeadAddress {
  address?: string;
  address2?: string;
  city?: string;
  country?: string;
  county?: string;
  fullOriginalAddress?: string;
  lat?: number;
  lng?: number;
  state?: string;
  zip?: string;
}

export interface LeadIdentity {
  company?: string;
  email?: string;
  firstName?: string;
  lastName?: string;
  phone?: string;
  school?: string;
  title?: string;
}

/** A visitor's record. */
export interface Lead extends LeadAddress, LeadIdentity, LeadHelperProperties {
  /** Any further field by name. */
  custom?: Record<string, unknown>;
  smartProperties?: SmartProperty[];
}

/** The visitor session being built in memory. */
export interface DraftSession extends Partial<LeadSession> {
  lead?: Partial<Lead>;
}

// Rows of the relational lead store, reached only through server functions.
type Row<T> = T & WorkspaceAndEvent & DBProps;

export interface DCTable {
  leads: Row<Omit<Lead, "smartProperties">>;
  leadSessions: Row<Omit<LeadSession, "traits" | "metrics"> & { leadId: string }>;
  sessionTraits: Row<SessionTrait & { sessionId: string }>;
  sessionMetrics: Row<SessionMetric & { sessionId: string }>;
  smartProperties: Row<SmartProperty & { leadId: string }>;
}

export type DCTableName = keyof DCTable;
