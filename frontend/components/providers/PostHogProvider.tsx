// The product-analytics wrapper of the kiosk page. Without a configured key the client is not
// made at all (the library would warn about the missing key on every start): nothing is recorded
// or sent, and the console says so once.
import { PostHogProvider as LibPostHogProvider } from "posthog-js/react";
import type { ReactNode } from "react";
import { isDevelopment } from "../../utils/helpers";

const apiKey: string = import.meta.env.VITE_POSTHOG_KEY ?? "";
const apiHost: string | undefined = import.meta.env.VITE_POSTHOG_HOST || undefined;

let toldOff = false;

export function PostHogProvider({ children }: { children?: ReactNode }) {
  if (isDevelopment) return <>{children}</>;
  if (!apiKey) {
    if (!toldOff) console.info("Product analytics are off: no key is set.");
    toldOff = true;
    return <>{children}</>;
  }
  return (
    <LibPostHogProvider apiKey={apiKey} options={{ api_host: apiHost }}>
      {children}
    </LibPostHogProvider>
  );
}
