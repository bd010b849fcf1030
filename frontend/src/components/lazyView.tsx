// A component whose module loads when it first draws, or earlier through `preload`: screens needed
// only after the start cost nothing while the page starts, and once preloaded they draw in the same
// render as any other component (no empty frame, no remount when the module arrives).
import { Suspense, use, type ComponentType } from "react";

export type LazyView<P extends object = object> = ComponentType<P> & {
  /** Loads the module (once); resolves with its component. */
  preload: () => Promise<ComponentType<P>>;
};

type Tracked<T> = Promise<T> & { status?: "fulfilled"; value?: T };

export function lazyView<P extends object = object>(load: () => Promise<ComponentType<P>>): LazyView<P> {
  let loading: Tracked<ComponentType<P>> | undefined;
  // Marked fulfilled as React marks the promises it has seen: `use` then returns the component at
  // once, even in the first render of a view preloaded before it ever drew.
  const preload = () =>
    (loading ??= load().then((component) => {
      Object.assign(loading!, { status: "fulfilled", value: component });
      return component;
    }));
  function Loaded(props: P) {
    const Component = use(preload());
    return <Component {...props} />;
  }
  function View(props: P) {
    return (
      <Suspense fallback={null}>
        <Loaded {...props} />
      </Suspense>
    );
  }
  return Object.assign(View, { preload });
}
