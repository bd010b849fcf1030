// The frame around the visitor screens as plain functions: which customer logo shows, which footer
// buttons are drawn, and when "End Session" stands out. No React here.
import type { AppStatus, IFacility, IWorkspace, MultiLanguageString, TemplateRoute } from "@/types/common";
import type { MediaWithUrl, TemplateDocs } from "@/src/types";
import { asText, findMedia } from "./screensaver";

/** Milliseconds the feedback code stays open by itself. */
export const feedbackTimeout = 30000;

export const productLogo = "/common/tessarine-logo-light.svg";
export const brandingBadge = "/common/by-tessarine-light.svg";

type Docs = TemplateDocs | null | undefined;
type LanguageValue = (value?: MultiLanguageString | null) => string | undefined;

export type LogoPlan =
  | { kind: "none" }
  | { kind: "customer"; text?: string; image: string; badge: boolean }
  | { kind: "product"; text?: string };

/**
 * The customer logo: none on the attract screen of a kiosk with a facility or for a template
 * without a logo; the customer's picture (with the branding badge unless the workspace hides it)
 * when it is among the template's media, else the product logo.
 */
export function getLogoPlan(
  status: AppStatus,
  facility: IFacility | null | undefined,
  workspace: Pick<IWorkspace, "branding"> | null | undefined,
  templateDocs: Docs,
  text: LanguageValue,
): LogoPlan {
  const logo = templateDocs?.template?.logo;
  if (!logo || (status === "screensaver" && facility)) return { kind: "none" };
  const caption = asText(text(logo.text));
  const picture = findMedia(templateDocs, logo.media);
  if (picture) return { kind: "customer", text: caption, image: picture.url, badge: !workspace?.branding?.hideBranding };
  return { kind: "product", text: caption };
}

/** The footer shows on the question and result screens only. */
export const isFooterShown = (status: AppStatus): boolean => status !== "init" && status !== "screensaver";

export type FooterButton = "settings" | "feedback" | "shortcut" | "end-session";

export interface FooterInputs {
  status: AppStatus;
  preview: boolean;
  /** The feedback code's media was found. */
  hasFeedback: boolean;
  /** The configuration names an event (feedback is then left out). */
  hasEvent: boolean;
  hasShortcut: boolean;
}

/** The footer's buttons in drawing order: the left row, then the right row. */
export function getFooterButtons({ status, preview, hasFeedback, hasEvent, hasShortcut }: FooterInputs): FooterButton[] {
  if (!isFooterShown(status)) return [];
  const buttons: FooterButton[] = [];
  if (!preview) buttons.push("settings");
  if (hasFeedback && !hasEvent) buttons.push("feedback");
  if (hasShortcut) buttons.push("shortcut");
  buttons.push("end-session");
  return buttons;
}

/** "End Session" takes the primary colour once the visitor has gone quiet past the first question. */
export const isEndSessionHighlighted = (isIdle: boolean, routeSteps: readonly TemplateRoute[]): boolean =>
  isIdle && routeSteps.length !== 1;

/** The feedback QR code's media document, when the template names one it has. */
export const getFeedbackQRCode = (templateDocs: Docs): MediaWithUrl | undefined =>
  findMedia(templateDocs, templateDocs?.template?.feedback?.qrCodeMedia);

/** The key path of the layout shortcut, when the template has one. */
export function getShortcutKeyPath(templateDocs: Docs): string | undefined {
  const key = templateDocs?.template?.layoutShortcut?.key;
  return key === undefined || key === null ? undefined : String(key);
}
