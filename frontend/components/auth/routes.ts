/** A route the gate may let through while signed out. */
export interface IRoute {
  /** A pattern such as "/form/:id" or "/public/*". */
  path: string;
  isPublic?: boolean;
}

/** Whether a path matches a route pattern: ":name" takes one segment, a trailing "*" the rest. */
export function matchesRoute(pattern: string, path: string): boolean {
  const want = pattern.split("/").filter(Boolean);
  const have = path.split("/").filter(Boolean);
  for (let i = 0; i < want.length; i++) {
    if (want[i] === "*" && i === want.length - 1) return true;
    if (i >= have.length) return false;
    if (want[i].startsWith(":")) continue;
    if (want[i] !== have[i]) return false;
  }
  return want.length === have.length;
}

export const isPublicPath = (routes: IRoute[] | undefined, path: string): boolean =>
  !!routes?.some((route) => route.isPublic && matchesRoute(route.path, path));
