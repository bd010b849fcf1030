// Local-storage preferences: JSON values, optionally versioned, kept in step across hooks and pages.
import { useCallback, useEffect, useMemo } from "react";
import { useLocalStorage } from "usehooks-ts";
import type { PermissionValue } from "@/types/common";
import { BRINDOVA_PERMISSION_KEY, CURRENT_WORKSPACE_KEY } from "./keys";
import { getPageControl } from "./page";

type Versioned<T> = (T & { _version?: number }) | null | undefined;

const isObject = (value: unknown): value is Record<string, unknown> => typeof value === "object" && value !== null;

/** Whether a stored value carries another version than the given one. */
export const isStale = (stored: unknown, version: number): boolean =>
  isObject(stored) && stored._version !== version;

/** What a versioned setter stores: the value with its version, a false value as null. */
export const withVersion = <T>(value: T | null | undefined, version: number): Versioned<T> =>
  value ? ({ ...value, _version: version } as Versioned<T>) : null;

/** The value handed out: null for null or undefined, else the stored object without its version. */
export function withoutVersion<T>(stored: Versioned<T>): T | null {
  if (stored === null || stored === undefined) return null;
  if (!isObject(stored)) return stored as T;
  const { _version: _dropped, ...value } = stored;
  return value as T;
}

let reloadedThisPage = false;

/** Tests start each case as a fresh page. */
export function resetPreferencePageState(): void {
  reloadedThisPage = false;
}

export type PreferenceSetter<T> = (value: T | null | ((stored: Versioned<T>) => T | null)) => void;

/**
 * [value, setter] of a versioned preference. A stored value of another version is reset to the
 * initial value and the page reloads, once per page start; when the reset can't be stored, the
 * page does not reload (it would find the same value again) and the initial value is handed out.
 */
export function usePreference<T extends object>(key: string, initialValue: T | null, version: number): [T | null, PreferenceSetter<T>] {
  const [stored, setStored] = useLocalStorage<Versioned<T>>(key, initialValue as Versioned<T>);
  const stale = isStale(stored, version);

  useEffect(() => {
    if (!stale) return;
    const reset = withVersion(initialValue, version);
    setStored(reset);
    let written = false;
    try {
      written = window.localStorage.getItem(key) === JSON.stringify(reset);
    } catch {
      written = false;
    }
    if (written && !reloadedThisPage) {
      reloadedThisPage = true;
      getPageControl().reload();
    }
    // initialValue is a constant of the caller; a new object each render must not re-run this.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [stale, key, version, setStored]);

  // One value and one setter while nothing changes: callers put both into effect and memo lists.
  const setValue = useCallback<PreferenceSetter<T>>(
    (value) => setStored((previous) => withVersion(typeof value === "function" ? value(previous) : value, version)),
    [setStored, version],
  );
  const value = useMemo(() => withoutVersion(stored), [stored]);

  return [stale ? initialValue : value, setValue];
}

/** [value, setter] of an unversioned JSON preference. */
export function useJsonPreference<T>(key: string, initialValue: T) {
  return useLocalStorage<T>(key, initialValue);
}

/** The kit's current workspace id ("current-workspace"). */
export function usePrefCurrentWorkspace() {
  const [value, setValue] = useJsonPreference<string>(CURRENT_WORKSPACE_KEY, "");
  return [value, setValue] as const;
}

/** The maker-staff permission override ("brindova-permission"). */
export function useBrindovaPermission() {
  const [value, setValue] = useJsonPreference<PermissionValue | "brindova" | undefined>(BRINDOVA_PERMISSION_KEY, undefined);
  return [value, setValue] as const;
}
