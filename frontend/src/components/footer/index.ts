export { FooterButtons } from "./FooterButtons";
export { SettingsButton } from "./SettingsButton";
export { UserFeedback, feedbackPrompt } from "./UserFeedback";
export { ShortcutButton } from "./ShortcutButton";
export { EndSessionButton } from "./EndSessionButton";
export { useFeedbackQRCode } from "./useFeedbackQRCode";
