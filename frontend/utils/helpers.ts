// Small general helpers of the kit. No React here.
import cleanDeep from "clean-deep";
import deepmerge from "deepmerge";
import type { WorkspaceScope } from "../types/common";

/** Resolves with null after `ms` milliseconds. */
export function sleep(ms = 0): Promise<null> {
  return new Promise((resolve) => setTimeout(() => resolve(null), ms));
}

const emailPattern = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

export function validEmail(email: string): boolean {
  return emailPattern.test(email);
}

export function isTouchDevice(): boolean {
  return "ontouchstart" in window || navigator.maxTouchPoints > 0;
}

/** True only in a development build of the pages. */
export const isDevelopment: boolean = import.meta.env.DEV;

/** The workspace scope of the site that serves the page. */
export function getApp(): WorkspaceScope {
  return "qyx";
}

export { toPascalCase } from "./pascalCase.mjs";

const alphabet = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

/** A non-cryptographic random id of letters and digits. */
export function randomString(length = 8): string {
  let out = "";
  for (let i = 0; i < length; i++) out += alphabet[Math.floor(Math.random() * alphabet.length)];
  return out;
}

export type CleanOptions = Parameters<typeof cleanDeep>[1];

/** A copy of `obj` without null and undefined values at any depth; empty texts, lists and objects stay. */
export function removeEmpty<T>(obj: T, options?: CleanOptions): T {
  return cleanDeep(obj as object, {
    emptyStrings: false,
    emptyArrays: false,
    emptyObjects: false,
    nullValues: true,
    undefinedValues: true,
    ...options,
  }) as T;
}

export type DeepPartial<T> = T extends readonly unknown[] ? T : T extends object ? { [K in keyof T]?: DeepPartial<T[K]> } : T;

/** `obj1` deep-merged with `obj2`; lists of `obj2` replace those of `obj1`. Neither input is changed. */
export function mergeObjects<T>(obj1: T, obj2?: DeepPartial<T> | null): T {
  if (obj1 === null || obj1 === undefined) return obj1;
  if (obj2 === null || obj2 === undefined) return obj1;
  return deepmerge<T>(obj1 as Partial<T>, obj2 as Partial<T>, {
    arrayMerge: (_target, source) => source,
  });
}
