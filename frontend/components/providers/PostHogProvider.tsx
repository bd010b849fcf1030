// The product-analytics wrapper of the kiosk page. Without a configured key the client is not
// initialised and records and sends nothing.
import { PostHogProvider as LibPostHogProvider } from "posthog-js/react";
import type { ReactNode } from "react";
import { isDevelopment } from "../../utils/helpers";

const apiKey: string = import.meta.env.VITE_POSTHOG_KEY ?? "";
const apiHost: string | undefined = import.meta.env.VITE_POSTHOG_HOST || undefined;

export function PostHogProvider({ children }: { children?: ReactNode }) {
  if (isDevelopment) return <>{children}</>;
  return (
    <LibPostHogProvider apiKey={apiKey} options={{ api_host: apiHost }}>
      {children}
    </LibPostHogProvider>
  );
}
