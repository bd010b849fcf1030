// Collection names (case-sensitive, all top level) and their document types.
import type {
  IContent, IContentReference, IEvent, IExternalClient, IFacility, ILeadLookupConfig,
  ILeadLookupValue, IMedia, IModel, IPrompt, IRegistrationConsent, ITool, IUser, IWorkspace,
  IWorkspaceSubscription,
} from "./documents";
import type { ITemplate, ITrait } from "./template";

export interface Collection {
  content: IContent;
  contentReferences: IContentReference;
  events: IEvent;
  externalClients: IExternalClient;
  facilities: IFacility;
  leadLookupConfig: ILeadLookupConfig;
  leadLookupValues: ILeadLookupValue;
  Media: IMedia;
  Model: IModel;
  prompts: IPrompt;
  registrationConsents: IRegistrationConsent;
  templates: ITemplate;
  tools: ITool;
  traits2: ITrait;
  users: IUser;
  Workspace: IWorkspace;
  workspaceSubscriptions: IWorkspaceSubscription;
}

export type CollectionName = keyof Collection;

/** The document `desktop` of this collection is read live outside the collection map. */
export const GLOBAL_CONFIGURATION_COLLECTION = "globalConfiguration";
export const DESKTOP_CONFIGURATION_ID = "desktop";
