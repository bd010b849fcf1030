// The application's version as the page reports it: package.json's, unless the build names
// another with VITE_APP_VERSION (test builds of a next version, such as the update test's).
import { version } from "@/package.json";

export const appVersion: string = import.meta.env.VITE_APP_VERSION || version;
