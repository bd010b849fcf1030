// Handles of the server functions. The kiosk calls only `getDocs`; the others serve other clients of
// the same project, so their requests and answers stay untyped here.
import type { CollectionName, GetDocsProps, GetDocsResult } from "@/types/common";
import { getCloudBinding } from "./binding";

export type Callable<Req = unknown, Res = unknown> = (request: Req) => Promise<{ data: Res }>;

/** A handle that calls the named function through the binding in use at call time. */
export function callable<Req = unknown, Res = unknown>(name: string): Callable<Req, Res> {
  return (request) => getCloudBinding().call<Req, Res>(name, request);
}

/** Lists documents through the server: the answer's `data` holds the matching documents. */
export function getDocs<T = GetDocsResult["data"][number], C extends CollectionName = CollectionName>(
  props: GetDocsProps<C>,
): Promise<{ data: T[] }> {
  return getCloudBinding().call<GetDocsProps<C>, T[]>("getDocs", props);
}

export const acceptInvite = callable("acceptInvite");
export const getImageFromSiteUrl = callable("getImageFromSiteUrl");
export const getEventTimezone = callable("getEventTimezone");
export const getPublicEventData = callable("getPublicEventData");
export const verifyReCaptchaToken = callable("verifyReCaptchaToken");
export const testQrConnection = callable("testQrConnection");
export const getQrInfo = callable("getQrInfo");
export const getCRMLeadFields = callable("getCRMLeadFields");
export const pushCRMLeads = callable("pushCRMLeads");
export const updateEventSmartValues = callable("updateEventSmartValues");
export const cleanupLookupValueDocs = callable("cleanupLookupValueDocs");
export const sendInvite = callable("sendInvite");
export const userWorkspaceStatus = callable("userWorkspaceStatus");
export const getTessarineFonts = callable("getTessarineFonts");
export const getWorkspaceFontPreview = callable("getWorkspaceFontPreview");
export const copyTemplateToWorkspace = callable("copyTemplateToWorkspace");
export const getLeadSession = callable("getLeadSession");
export const getAggregations = callable("getAggregations");
export const createLeadSessions = callable("createLeadSessions");
export const updateLeads = callable("updateLeads");
export const updateLeadSessions = callable("updateLeadSessions");
export const deleteLeadSessions = callable("deleteLeadSessions");
export const summaryGenerator = callable("summaryGenerator");
export const deleteUnusedContent = callable("deleteUnusedContent");
export const getContentReferences = callable("getContentReferences");
export const getDocumentReferences = callable("getDocumentReferences");
export const getExternalClients = callable("getExternalClients");
export const createExternalClient = callable("createExternalClient");
export const updateExternalClient = callable("updateExternalClient");
export const deleteExternalClient = callable("deleteExternalClient");
export const updateWorkspaceProperties = callable("updateWorkspaceProperties");
