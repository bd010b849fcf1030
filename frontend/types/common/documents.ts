// The documents of the hosted database, by collection.
import type { DBProps, Location, MultiLanguageString } from "./sharedTypes";
import type { PermissionValue } from "./permission";
import type { ITemplate } from "./template";

/** Collection `users`; the document id is the account id. */
export interface IUser extends DBProps {
  name?: string;
  email: string;
}

/** The signed-in account. */
export interface AuthUser {
  id: string;
  email: string;
  /** True exactly when the identity token carries the claim `admin` with the value true. */
  isAdmin: boolean;
}

/** The product family site a workspace belongs to; "qyx" is the kiosk's. */
export type WorkspaceScope = "qyx" | (string & {});

export interface WorkspaceUser {
  email: string;
  permission?: PermissionValue;
  /** Milliseconds since 1970. */
  created?: number;
}

export interface WorkspaceBranding {
  /** Web-font family of the kiosk texts; "Inter" when absent. */
  fontFamily?: string;
  /** CSS colour of the accents; "white" when absent. */
  color?: { primary?: string };
  hideBranding?: boolean;
}

/** Collection `Workspace`. */
export interface IWorkspace extends DBProps {
  title: string;
  scope: WorkspaceScope;
  isArchived: boolean;
  userIds: string[];
  userById: Record<string, WorkspaceUser>;
  pendingUserByEmail: Record<string, WorkspaceUser>;
  traitTagById: Record<string, unknown>;
  useCase?: string;
  branding?: WorkspaceBranding;
}

/** Collection `facilities`: a site of a workspace where a kiosk stands. */
export interface IFacility extends DBProps {
  title: string;
  workspaceId: string;
  /** `template.id` names the template; every other field overrides it (merged deeply, lists replaced). */
  template?: Partial<ITemplate>;
  /** The greeting header. */
  companyName?: string;
  visitorNames?: string[];
  /** The facility has a tile image in the file store. */
  hasImage?: boolean;
  location?: Partial<Location> & Record<string, unknown>;
  managerId?: string;
}

export type MediaType = "image" | "video" | "pdf";

export interface MediaDimensions {
  width: number;
  height: number;
}

/** Collection `Media`: one file in the file store. */
export interface IMedia extends DBProps {
  type: MediaType;
  workspaceId: string;
  dimensions: MediaDimensions;
  title?: string;
  desc?: string;
}

export interface ToolInitStep {
  /** CSS selector of the page element. */
  selector: string;
  /** "fill" fills the element; any other value clicks it. */
  action?: string;
  value?: string;
  /** Element property name to a script expression assigned before the action. */
  property?: Record<string, string>;
  /** Milliseconds to wait before the step; 0 when absent. */
  wait?: number;
}

/** Collection `tools`: an outside web page shown in a tool window. */
export interface ITool extends DBProps {
  url: string;
  title?: string;
  initSteps?: ToolInitStep[];
}

/** Collection `content`: a reusable text snippet. */
export interface IContent extends DBProps {
  title: string;
  /** Markdown. */
  value: MultiLanguageString;
  /** The parent snippet's id; the empty text at the top level. */
  parentId: string;
  workspaceId: string;
  childCount?: number;
}

export interface EventMoment {
  id: number;
  template?: { id: string };
}

/** Collection `events`. */
export interface IEvent extends DBProps {
  moments?: EventMoment[];
}

/** Documents of other clients of the same database; the kiosk only needs their names. */
type ForeignDocument = DBProps & Record<string, unknown>;
export type IContentReference = ForeignDocument;
export type IExternalClient = ForeignDocument;
export type ILeadLookupConfig = ForeignDocument;
export type ILeadLookupValue = ForeignDocument;
export type IModel = ForeignDocument;
export type IPrompt = ForeignDocument;
export type IWorkspaceSubscription = ForeignDocument;
/** Collection `registrationConsents`: gathered into the configuration, no field read. */
export type IRegistrationConsent = ForeignDocument;

/** The document `desktop` of `globalConfiguration`. */
export interface GlobalConfiguration {
  /** The lowest application version that may keep running. */
  minAppVersion: string;
}
