import { createToaster } from "@chakra-ui/react";
import { describe, expect, it } from "vitest";
import { decorateToastCreation, TOAST_TYPES } from "./toastCreation";

function makeStore() {
  const store = createToaster({ placement: "bottom", max: 24 });
  const created: string[] = [];
  decorateToastCreation(store, (options) => ({ ...options, duration: 1234, meta: { typed: options.type } }), (id) =>
    created.push(id),
  );
  return { store, created };
}

describe("toast creation", () => {
  it("decorates a toast made with create and hands out its id", () => {
    const { store, created } = makeStore();
    const id = store.create({ title: "Saved", type: "success" });
    expect(created).toEqual([id]);
    expect(store.getVisibleToasts()).toMatchObject([{ id, title: "Saved", type: "success", duration: 1234 }]);
  });

  it.each(TOAST_TYPES)("decorates a toast made with the %s shortcut, with its type", (type) => {
    const { store, created } = makeStore();
    store[type]({ title: "Hello" });
    const [toast] = store.getVisibleToasts();
    expect(toast).toMatchObject({ title: "Hello", type, duration: 1234, meta: { typed: type } });
    expect(created).toEqual([toast.id]);
  });
});
