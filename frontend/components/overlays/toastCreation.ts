// The toast library offers two ways to make a toast: `create` and the typed shortcuts
// (`success`, `error`, …). The shortcuts don't go through `create`, so a store whose toasts need
// their options adjusted has to wrap both. This is the one place that knows it; its test fails
// first when an upgrade changes how the store makes toasts.
import type { CreateToasterReturn } from "@chakra-ui/react";
import type { ReactNode } from "react";

type Store = CreateToasterReturn<ReactNode>;
export type ToastOptions = Parameters<Store["create"]>[0];
export const TOAST_TYPES = ["success", "error", "info", "warning", "loading"] as const;

/**
 * Sends every new toast of `store` through `decorate` (the shortcuts with their type set), and
 * hands the new toast's id to `afterCreate`.
 */
export function decorateToastCreation(
  store: Store,
  decorate: (options: ToastOptions) => ToastOptions,
  afterCreate: (id: string) => void = () => {},
): void {
  const create = store.create;
  store.create = (options) => {
    const id = create(decorate(options));
    afterCreate(id);
    return id;
  };
  for (const type of TOAST_TYPES) {
    store[type] = (options) => void store.create({ ...options, type });
  }
}
