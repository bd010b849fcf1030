// The product-analytics wrapper of the kiosk page. Without a configured key the client is not
// made at all (the library would warn about the missing key on every start): nothing is recorded
// or sent, and the console says so once. The client (some 360 KB of script) is loaded only when a
// key is set, so that a build without one does not parse it at every start.
import { lazy, Suspense, type ReactNode } from "react";
import { isDevelopment } from "../../utils/helpers";

const apiKey: string = import.meta.env.VITE_POSTHOG_KEY ?? "";
const apiHost: string | undefined = import.meta.env.VITE_POSTHOG_HOST || undefined;

const LibPostHogProvider = lazy(() => import("posthog-js/react").then((module) => ({ default: module.PostHogProvider })));

let toldOff = false;

export function PostHogProvider({ children }: { children?: ReactNode }) {
  if (isDevelopment) return <>{children}</>;
  if (!apiKey) {
    if (!toldOff) console.info("Product analytics are off: no key is set.");
    toldOff = true;
    return <>{children}</>;
  }
  return (
    <Suspense fallback={null}>
      <LibPostHogProvider apiKey={apiKey} options={{ api_host: apiHost }}>
        {children}
      </LibPostHogProvider>
    </Suspense>
  );
}
